// The work area inside the blue frame, and the entry of the working number.
#include "console/line_editor.h"
#include "console/pc_colours.h"
#include "numeric/arithmetic.h"
#include "tool/screen_numbers.h"
#include "tool/tool.h"

namespace tally {

namespace {

constexpr float work_area_first_row = 6.0f;
constexpr float work_area_last_row = 19.0f;
constexpr int work_area_column = 5;
// Columns 5 to 74: 5 + 70 - 1 = 74, so the blanks stop short of the frame's right border.
constexpr int work_area_width = 70;

}  // namespace

void clear_work_area(Tool& tool) {
  TextScreen& screen = tool.screen;
  screen.set_colours(white, black);
  // The counter is a float, but whole numbers this small are exact in one, so the loop makes
  // exactly 14 passes, 6 to 19 inclusive.
  for (float row = work_area_first_row; row <= work_area_last_row; ++row) {
    screen.move_cursor(to_int16(row), work_area_column, 0);
    screen.write_line(spaces(work_area_width));
  }
}

void write_screen_heading(TextScreen& screen, const Text& heading) {
  screen.move_cursor(7, 5, 0);
  screen.set_colours(white, black);
  screen.write_line(heading);
  screen.set_colours(yellow, black);
}

void enter_number(Tool& tool) {
  // Must come before the prompt, which starts at the cursor position and in the colours this
  // leaves behind.
  blank_status_line(tool);
  const double entered = read_number_entry(tool.console, "New Digit:  ");
  // The entry arrives as a double; the working number is kept in single precision, so it is
  // rounded here, before it is shown.
  tool.current_number = to_single(entered);
  show_status_line(tool);
}

}  // namespace tally
