// The Bases screen: the working number's nearest whole number in
// hexadecimal and octal, for the range the tool accepts.
#include <string_view>

#include "console/pc_colours.h"
#include "numeric/arithmetic.h"
#include "numeric/number_format.h"
#include "tool/screen_numbers.h"
#include "tool/tool.h"

namespace tally {

namespace {

// Both bounds strict: the digits are shown for -32767 to 65534 and for the
// fractions just inside, which may still round to a bound itself.
constexpr double bases_lower_bound = -32768.0;
constexpr double bases_upper_bound = 65535.0;

constexpr int digits_column = 10;

bool in_bases_range(float x) { return x > bases_lower_bound && x < bases_upper_bound; }

}  // namespace

void show_bases_screen(Tool& tool) {
  TextScreen& screen = tool.screen;
  const float x = tool.current_number;

  clear_work_area(tool);
  screen.set_colours(white, black);
  screen.move_cursor(7, 5, 0);
  screen.write_text(" Decimal:  ");
  write_number_line(screen, x);

  screen.set_colours(yellow, black);
  screen.move_cursor(8, digits_column, 0);
  if (in_bases_range(x)) {
    screen.write_text("Hexidecimal:  ");
    screen.write_line(to_hex_text(to_int32(x)));
  } else {
    screen.write_line("Out of range");
  }

  screen.move_cursor(9, digits_column, 0);
  if (in_bases_range(x)) {
    screen.write_text("Octal:  ");
    screen.write_line(to_octal_text(to_int32(x)));
  } else {
    screen.write_line("Out of range");
  }
}

}  // namespace tally
