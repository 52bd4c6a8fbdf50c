// tm4's own state and its screens. Every screen draws only through the
// TextScreen operations of the console.
#pragma once

#include "console/keyboard.h"

namespace tally {

struct Tool {
  explicit Tool(Console& console_in) : console(console_in), screen(console_in.screen()) {}
  Console& console;
  TextScreen& screen;
  float current_number = 0.0f;
  float menu_selection = 1.0f;
  float pi_value = 0.0f;
};

// Start-up and title (runs once), then the work-area layout.
void start_tool(Tool& tool);
void show_title_screen(Tool& tool);
void draw_work_area_layout(Tool& tool);

// The frame animation of the title and the work area: frames grow from
// column 40 outwards until the left border reaches end_column.
void animate_frame(Tool& tool, int top_row, int bottom_row, int end_column, float& box_width);

// Runs tm4 from start to the confirmed quit; never returns normally.
[[noreturn]] void run_tool(Tool& tool);

}  // namespace tally
