#include "vt/cursor_moves.h"

#include <utility>

#include "vt/escape_sequences.h"

namespace tally {

std::string cursor_move(CursorPlace from, CursorPlace to) {
  std::string best;
  if (from == to) return best;
  esc::CUP(best, to.row, to.column);
  if (from.row == 0) return best;
  auto consider = [&best](std::string bytes) {
    if (bytes.size() < best.size()) best = std::move(bytes);
  };
  // Up or down first, then along the row. CUU and CUD keep the column;
  // after LF it is the same or the first, so only a move to an absolute
  // column may follow it. More than four line feeds never beat CUD.
  std::string vertical;
  std::string line_feeds;
  if (to.row > from.row) {
    esc::CUD(vertical, to.row - from.row);
    if (to.row - from.row <= 4)
      for (int down = from.row; down < to.row; ++down) line_feeds += esc::LF;
  } else if (to.row < from.row) {
    esc::CUU(vertical, from.row - to.row);
  }
  for (const bool after_line_feeds : {false, true}) {
    if (after_line_feeds && line_feeds.empty()) break;
    const std::string& down = after_line_feeds ? line_feeds : vertical;
    std::string along = down;
    along += esc::CR;
    if (to.column > 1) esc::CUF(along, to.column - 1);
    consider(std::move(along));
    along = down;
    esc::CHA(along, to.column);
    consider(std::move(along));
  }
  if (from.column == to.column) consider(vertical);
  if (from.column > 0 && to.column > from.column) {
    std::string along = vertical;
    esc::CUF(along, to.column - from.column);
    consider(std::move(along));
  }
  if (from.column > 0 && to.column < from.column) {
    const int back = from.column - to.column;
    std::string along = vertical;
    if (back <= 4) {
      for (int step = 0; step < back; ++step) along += esc::BS;
    } else {
      esc::CUB(along, back);
    }
    consider(std::move(along));
  }
  return best;
}

}  // namespace tally
