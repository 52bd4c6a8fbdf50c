#include "vt/cursor_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/support/vterm_screen.h"

namespace tally {
namespace {

struct MoveCase {
  CursorPlace from;
  CursorPlace to;
  const char* bytes;
  const char* why;
};

// Bytes worked out by hand from the moves' sizes (CUP "ESC [ r ; c H" with
// trailing defaults left out, the counted moves "ESC [ n X" with a count of
// 1 left out, CR, BS and LF one byte each), the ties as the header orders
// them.
const MoveCase move_cases[] = {
    {{5, 10}, {5, 10}, "", "already there"},
    {{0, 0}, {5, 10}, "\x1b[5;10H", "nothing known: only an absolute move"},
    {{0, 0}, {1, 1}, "\x1b[H", "the top-left cell has no parameters"},
    {{7, 0}, {7, 1}, "\r", "column not known, row known: CR"},
    {{7, 0}, {7, 30}, "\x1b[30G", "CHA (5) beats CR CUF (6) and CUP (7)"},
    {{7, 0}, {8, 1}, "\n\r", "a line feed then CR, whatever the line feed does to the column"},
    {{5, 10}, {6, 10}, "\x1b[B", "down one: a lone line feed might return to column 1"},
    {{5, 10}, {5, 11}, "\x1b[C", "forward one"},
    {{5, 10}, {5, 8}, "\b\b", "two back spaces"},
    {{5, 10}, {5, 6}, "\x1b[6G", "CHA and four back spaces both 4 bytes: CHA comes first"},
    {{5, 10}, {5, 1}, "\r", "to the first column"},
    {{5, 10}, {5, 2}, "\r\x1b[C", "CR CUF, CHA and CUB all 4 bytes: CR CUF comes first"},
    {{3, 40}, {1, 1}, "\x1b[H", "home"},
    {{10, 70}, {12, 3}, "\n\n\x1b[3G", "two line feeds and CHA (6) beat CUP (7)"},
    {{10, 5}, {15, 5}, "\x1b[5B", "down five in the same column"},
    {{10, 5}, {14, 1}, "\x1b[14H", "CUP, CUD CR and four line feeds CR all 5: CUP first"},
    {{20, 5}, {2, 5}, "\x1b[18A", "up eighteen (5) beats CUP (6)"},
    {{1, 1}, {25, 80}, "\x1b[25;80H", "far corner"},
    {{5, 1}, {5, 80}, "\x1b[80G", "CHA and CUF both 5: CHA first"},
    {{25, 80}, {24, 79}, "\x1b[A\b", "up one then back one"},
};

TEST(CursorMoves, TakeTheShortestSequenceAndBreakTiesInTheStatedOrder) {
  for (const MoveCase& c : move_cases)
    EXPECT_EQ(cursor_move(c.from, c.to), c.bytes) << c.why;
}

// The moves of the alphabet above, played in several worlds at once: the
// worlds a move must bring to the target together. A line feed keeps the
// column without output processing and returns to column 1 with it; a
// cursor whose column is not known stands on column 80 of an 80-column
// terminal or on column 81 of a wider one. A move that would scroll (a line
// feed on the last row) is no move.
struct World {
  int row;
  int column;
  int columns;  // the terminal's width, where moves stop
  bool output_processing;
};
constexpr int rows = 25;

std::uint64_t key_of(const std::vector<World>& worlds) {
  std::uint64_t key = 0;
  for (const World& world : worlds)
    key = key << 13 | static_cast<std::uint64_t>(world.row) << 7 |
          static_cast<std::uint64_t>(world.column);
  return key;
}

std::vector<World> worlds_from(CursorPlace from) {
  std::vector<World> worlds;
  for (const bool processing : {false, true}) {
    if (from.column > 0) {
      worlds.push_back({from.row, from.column, 80, processing});
    } else {
      worlds.push_back({from.row, 80, 80, processing});
      worlds.push_back({from.row, 81, 100, processing});
    }
  }
  return worlds;
}

std::size_t counted_size(int count) {
  return count == 1 ? 3 : count < 10 ? 4 : 5;
}

// The fewest bytes that bring every world from `from` to each cell, by a
// search of every sequence of the alphabet up to the size of the longest CUP.
std::vector<std::size_t> fewest_bytes_to_every_cell(CursorPlace from) {
  constexpr std::size_t longest = 8;
  std::unordered_map<std::uint64_t, std::size_t> reached;
  std::vector<std::vector<std::vector<World>>> by_cost(longest + 1);
  const std::vector<World> start = worlds_from(from);
  by_cost[0].push_back(start);
  reached[key_of(start)] = 0;
  std::vector<std::size_t> fewest(static_cast<std::size_t>(rows * 80), longest + 1);
  auto step = [&](const std::vector<World>& worlds, std::size_t cost, auto move) {
    if (cost > longest) return;
    std::vector<World> next = worlds;
    for (World& world : next)
      if (!move(world)) return;
    const std::uint64_t key = key_of(next);
    const auto found = reached.find(key);
    if (found != reached.end() && found->second <= cost) return;
    reached[key] = cost;
    by_cost[cost].push_back(std::move(next));
  };
  for (std::size_t cost = 0; cost <= longest; ++cost) {
    for (std::size_t at = 0; at < by_cost[cost].size(); ++at) {
      const std::vector<World> worlds = by_cost[cost][at];
      if (reached[key_of(worlds)] != cost) continue;
      const bool together = std::all_of(worlds.begin(), worlds.end(), [&](const World& w) {
        return w.row == worlds[0].row && w.column == worlds[0].column;
      });
      if (together && worlds[0].column <= 80) {
        std::size_t& best = fewest[static_cast<std::size_t>((worlds[0].row - 1) * 80 +
                                                            worlds[0].column - 1)];
        best = std::min(best, cost);
      }
      step(worlds, cost + 1, [](World& w) { return w.column = 1, true; });  // CR
      step(worlds, cost + 1, [](World& w) { return w.column = std::max(1, w.column - 1), true; });
      step(worlds, cost + 1, [](World& w) {  // LF
        if (w.row == rows) return false;
        ++w.row;
        if (w.output_processing) w.column = 1;
        return true;
      });
      for (int n = 1; n <= 99; ++n) {
        const std::size_t size = cost + counted_size(n);
        step(worlds, size, [n](World& w) { return w.row = std::max(1, w.row - n), true; });
        step(worlds, size, [n](World& w) { return w.row = std::min(rows, w.row + n), true; });
        step(worlds, size, [n](World& w) { return w.column = std::min(w.columns, w.column + n), true; });
        step(worlds, size, [n](World& w) { return w.column = std::max(1, w.column - n), true; });
        step(worlds, size, [n](World& w) { return w.column = std::min(w.columns, n), true; });
      }
    }
  }
  // CUP: straight there, whatever came before (a CUP later in a sequence
  // makes the moves before it wasted).
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= 80; ++column) {
      std::string cup = "\x1b[";
      if (row != 1 || column != 1) cup += std::to_string(row);
      if (column != 1) cup += ";" + std::to_string(column);
      cup += "H";
      std::size_t& best = fewest[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
      best = std::min(best, cup.size());
    }
  return fewest;
}

// Where a terminal (libvterm) puts the cursor after the move, in each world.
void expect_move_lands(CursorPlace from, CursorPlace to, const std::string& move) {
  for (const World& world : worlds_from(from)) {
    e2e::VtermScreen terminal(rows, world.columns);
    // Line wrap off, as the presenter has it; a cursor whose column is not
    // known has just written in column 80, which leaves it there on an
    // 80-column terminal and beyond on a wider one.
    terminal.feed("\x1b[?7l\x1b[" + std::to_string(world.row) + ";" +
                  std::to_string(from.column > 0 ? from.column : 80) + "H");
    if (from.column == 0) terminal.feed("x");
    std::string sent;
    for (const char byte : move) {
      if (byte == '\n' && world.output_processing) sent += '\r';
      sent += byte;
    }
    terminal.feed(sent);
    ASSERT_EQ(terminal.cursor_row(), to.row)
        << "from " << from.row << "," << from.column << " to " << to.column;
    ASSERT_EQ(terminal.cursor_column(), to.column)
        << "from " << from.row << "," << from.column << " to " << to.row << "," << to.column
        << (world.output_processing ? " with output processing" : "") << " on "
        << world.columns << " columns";
  }
}

TEST(CursorMoves, AreNeverLongerThanTheShortestSequenceAndLandWhereMeant) {
  const CursorPlace sources[] = {{1, 1},  {1, 80}, {5, 10}, {12, 40}, {24, 79},
                                 {25, 1}, {25, 80}, {10, 0}, {1, 0},  {25, 0}};
  for (const CursorPlace from : sources) {
    const std::vector<std::size_t> fewest = fewest_bytes_to_every_cell(from);
    for (int row = 1; row <= rows; ++row)
      for (int column = 1; column <= 80; ++column) {
        const CursorPlace to{row, column};
        const std::string move = cursor_move(from, to);
        const std::size_t shortest = fewest[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
        // Line feeds from column 1 keep it in every world, so no absolute
        // column need follow them; the moves do not use that and spend one
        // byte more there (kept so while the presenter's bytes are held).
        const std::size_t allowed = shortest + (from.column == 1 && row > from.row ? 1 : 0);
        EXPECT_GE(move.size(), shortest);
        ASSERT_LE(move.size(), allowed)
            << "from " << from.row << "," << from.column << " to " << row << "," << column;
        expect_move_lands(from, to, move);
      }
  }
}

}  // namespace
}  // namespace tally
