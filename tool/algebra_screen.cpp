// The Algebra screen: absolute value, nearest and lower whole number,
// natural logarithm and exponential of the working number.
#include <cstdint>
#include <string_view>

#include "numeric/arithmetic.h"
#include "numeric/number_format.h"
#include "tool/screen_numbers.h"
#include "tool/tool.h"

namespace tally {

namespace {

// "Rounded" only for values strictly inside the 16-bit range, so that its
// conversion can never overflow.
constexpr double rounded_lower_bound = -32768.0;
constexpr float rounded_upper_bound = 32767.0f;

// Below this bound e^x stays under 2^127 and always fits a single.
constexpr float exponential_bound = 88.02969f;
// The builtin, as the WebAssembly toolchain's library has no std::bit_cast.
static_assert(__builtin_bit_cast(std::uint32_t, exponential_bound) == 0x42B00F34u);

constexpr int value_column = 10;

// Labels are 23 characters, so that every value starts in column 33.
void write_label(TextScreen& screen, int row, std::string_view label) {
  screen.move_cursor(row, value_column, 0);
  screen.write_text(label);
}

}  // namespace

void show_algebra_screen(Tool& tool) {
  TextScreen& screen = tool.screen;
  const Evaluation x = tool.current_number;

  clear_work_area(tool);
  write_screen_heading(screen, "Algebra");

  write_label(screen, 8, "Absolute Value:        ");
  write_number_line(screen, to_single(absolute_value(x)));

  if (x > rounded_lower_bound && x < rounded_upper_bound) {
    write_label(screen, 9, "Rounded:               ");
    write_integer_line(screen, to_int16(x));
  }

  write_label(screen, 10, "Fractions Dropped:     ");
  write_number_line(screen, to_single(floor_to_whole(x)));

  if (x > 0) {
    write_label(screen, 11, "Natural Logarithm:     ");
    write_number_line(screen, to_single(natural_log(x)));
  }

  if (x < exponential_bound) {
    write_label(screen, 12, "Base of Natural Log.:  ");
    write_number_line(screen, to_single(exponential(x)));
  }
}

}  // namespace tally
