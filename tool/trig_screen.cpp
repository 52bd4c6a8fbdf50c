// The Trig screen: sine, cosine, tangent and arctangent of the working
// number in radians, each with its "Degrees" line.
#include <array>
#include <string_view>

#include "numeric/arithmetic.h"
#include "numeric/number_format.h"
#include "tool/screen_numbers.h"
#include "tool/tool.h"

namespace tally {

namespace {

using TrigFunction = Evaluation (*)(Evaluation x);

struct TrigRow {
  std::string_view label;  // 23 characters: every value starts in column 33
  TrigFunction function;
};

// Wrappers so that a failure names this screen's step, not the table.
Evaluation sine_of(Evaluation x) { return sine(x); }
Evaluation cosine_of(Evaluation x) { return cosine(x); }
Evaluation tangent_of(Evaluation x) { return tangent(x); }
Evaluation arctangent_of(Evaluation x) { return arctangent(x); }

constexpr std::array<TrigRow, 4> trig_rows = {{
    {"Sine:        Radians:  ", sine_of},
    {"Cosine:      Radians:  ", cosine_of},
    {"Tangent:     Radians:  ", tangent_of},
    {"Arctangent:  Radians:  ", arctangent_of},
}};

constexpr int first_function_row = 8;
constexpr int function_column = 10;
constexpr int degrees_column = 23;

}  // namespace

void show_trig_screen(Tool& tool) {
  TextScreen& screen = tool.screen;
  const Evaluation x = tool.current_number;
  const Evaluation pi_value = tool.pi_value;

  clear_work_area(tool);
  write_screen_heading(screen, "Trig.");

  int row = first_function_row;
  for (const TrigRow& trig_row : trig_rows) {
    screen.move_cursor(row, function_column, 0);
    screen.write_text(trig_row.label);
    write_number_line(screen, to_single(trig_row.function(x)));
    ++row;
    // The function of x in radians scaled by pi/180, evaluated afresh and
    // rounded only once, at the end.
    screen.move_cursor(row, degrees_column, 0);
    screen.write_text("Degrees:  ");
    write_number_line(screen, to_single((trig_row.function(x) * pi_value) / 180));
    ++row;
  }
}

}  // namespace tally
