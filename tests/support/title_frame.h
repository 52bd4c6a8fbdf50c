// tm4's title as a terminal shows it: the small frame's animation, for the
// end-to-end test and the benchmark that watch it grow.
#pragma once

#include <string>

#include "tests/support/pty_terminal.h"

namespace tally::e2e {

inline std::string repeated(const std::string& glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// The inner width of the small title frame if the terminal shows it whole
// (its top, sides and bottom on rows 5 to 9 at the same two columns), or -1:
// a frame half redrawn does not count.
inline int whole_small_frame_width(const PtyTerminal& terminal) {
  const std::string top = terminal.row_text(5);
  const std::size_t left = top.find("┌");
  const std::size_t right = top.find("┐");
  if (left == std::string::npos || right == std::string::npos || right < left) return -1;
  // Columns, not bytes: the blanks before the frame are one byte each, every
  // box glyph three.
  const int left_column = static_cast<int>(left) + 1;
  const int width = static_cast<int>((right - left) / 3) - 1;
  const int right_column = left_column + width + 1;
  if (terminal.row_text(5, left_column, right_column) != "┌" + repeated("─", width) + "┐")
    return -1;
  for (const int row : {6, 7, 8})
    if (terminal.row_text(row, left_column, left_column) != "│" ||
        terminal.row_text(row, right_column, right_column) != "│")
      return -1;
  if (terminal.row_text(9, left_column, right_column) != "└" + repeated("─", width) + "┘")
    return -1;
  return width;
}

// Is the title's prompt on the screen?
inline bool title_prompt_shown(const PtyTerminal& terminal) {
  return terminal.row_text(23, 28, 51) == "Press SpaceBar to begin.";
}

}  // namespace tally::e2e
