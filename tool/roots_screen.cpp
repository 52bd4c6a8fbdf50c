// The Roots screen: the square root of the working number as a whole
// number, as a simplified radical a√b and as a decimal, then its first five
// powers.
#include <array>
#include <string_view>

#include "console/pc_colours.h"
#include "numeric/arithmetic.h"
#include "numeric/number_format.h"
#include "tool/screen_numbers.h"
#include "tool/tool.h"

namespace tally {

namespace {

constexpr char root_sign = static_cast<char>(251);  // √ in code page 437

// Square factors tried largest first, each with its square root.
struct SquareFactor {
  int divisor;
  int root;
};
constexpr std::array<SquareFactor, 8> square_factors = {{
    {81, 9}, {64, 8}, {49, 7}, {36, 6}, {25, 5}, {16, 4}, {9, 3}, {4, 2},
}};

// The radical is only sought for magnitudes whose quotients stay well
// inside the 16-bit whole-number test.
constexpr float radical_magnitude_limit = 32767.0f;

// The fifth power is shown only below this bound (x signed).
constexpr double fifth_power_bound = 90000000.0;

constexpr int result_column = 10;

bool is_whole(Evaluation v) { return static_cast<Evaluation>(to_int16(v)) == v; }

struct Radical {
  float coefficient;
  float radicand;
};

// Divides square factors out of magnitude until none fits.
Radical simplify_radical(float magnitude) {
  Radical radical{1.0f, magnitude};
  bool divided = true;
  while (divided) {
    divided = false;
    for (const SquareFactor& factor : square_factors) {
      const Evaluation quotient = static_cast<Evaluation>(radical.radicand) / factor.divisor;
      if (is_whole(quotient)) {
        radical.radicand = to_single(quotient);
        radical.coefficient = to_single(static_cast<Evaluation>(radical.coefficient) * factor.root);
        divided = true;
        break;
      }
    }
  }
  return radical;
}

struct PowerRow {
  int row;
  int exponent;
  std::string_view label;
};
constexpr std::array<PowerRow, 3> middle_powers = {{
    {11, 2, "^ 2:  "},
    {12, 3, "^ 3:  "},
    {13, 4, "^ 4:  "},
}};
constexpr PowerRow fifth_power = {14, 5, "^ 5:  "};

void write_power_row(TextScreen& screen, float x, const PowerRow& power_row) {
  screen.move_cursor(power_row.row, result_column, 0);
  write_number(screen, x);
  screen.write_text(power_row.label);
  write_number_line(screen, to_single(power(x, power_row.exponent)));
}

}  // namespace

void show_roots_screen(Tool& tool) {
  TextScreen& screen = tool.screen;
  const float x = tool.current_number;

  clear_work_area(tool);
  float root_magnitude = x;
  std::string_view root_suffix;
  if (x < 0) {
    root_magnitude = to_single(absolute_value(x));
    root_suffix = "i";
  }

  screen.set_colours(white, black);
  screen.move_cursor(7, 5);
  screen.write_text(Text(" ") + root_sign);
  write_number(screen, x);
  screen.write_line(" =");

  screen.set_colours(yellow, black);
  const float root_value = to_single(square_root(root_magnitude));
  screen.move_cursor(8, result_column);
  // A root of 32767.5 or more stops here with "Overflow".
  if (is_whole(root_value)) {
    write_number(screen, root_value);
    screen.write_line(root_suffix);
  } else {
    if (root_magnitude <= radical_magnitude_limit) {
      const Radical radical = simplify_radical(root_magnitude);
      if (radical.coefficient > 1) {
        screen.move_cursor(8, result_column);
        write_number(screen, radical.coefficient);
        screen.write_text(Text(1, root_sign));
        write_number(screen, radical.radicand);
        screen.write_line(root_suffix);
      }
    }
    screen.move_cursor(9, result_column);
    screen.write_text("Exact:  ");
    write_number(screen, root_value);
    screen.write_line(root_suffix);
  }

  screen.move_cursor(10, 5, 0);
  screen.set_colours(white, black);
  write_number(screen, x);
  screen.write_text("^1:  ");
  write_number_line(screen, x);

  screen.set_colours(yellow, black);
  for (const PowerRow& power_row : middle_powers) write_power_row(screen, x, power_row);
  // The bound is on the signed value: a negative x always gets the fifth
  // power, and one of about -5.0859E+07 or below stops there with "Overflow".
  if (x < fifth_power_bound) write_power_row(screen, x, fifth_power);
}

}  // namespace tally
