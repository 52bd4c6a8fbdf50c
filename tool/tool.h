// tm4's own state and its screens. Every screen draws only through the
// TextScreen operations of the console.
#pragma once

#include "console/console.h"

namespace tally {

struct Tool {
  explicit Tool(Console& console_in) : console(console_in), screen(console_in.screen()) {}
  Console& console;
  TextScreen& screen;
  float current_number = 0.0f;
  float menu_selection = 1.0f;
  float pi_value = 0.0f;
  // The growing frame of the title and work-area animations: its left
  // column and the number of characters between its borders.
  float box_column = 0.0f;
  float box_width = 0.0f;
};

// Runs tm4 from start to the confirmed quit; never returns normally.
[[noreturn]] void run_tool(Tool& tool);

// --- title_screen.cpp ---

// Puts the screen into its working state and sets the tool's values.
void start_tool(Tool& tool);
// The animated title, then the wait for the space bar.
void show_title_screen(Tool& tool);
// Clears the title away and draws the blue work-area frame and the name.
void draw_work_area_layout(Tool& tool);

// The frame animation of the title and the work area: frames grow from
// column 40 outwards, by one column on each side per frame, until the left
// border would pass end_column. Starts from tool.box_width as it stands.
void animate_frame(Tool& tool, int top_row, int bottom_row, int end_column);

// --- menu.cpp ---

// One pass of the menu loop: draws the bar, polls one key and acts on it.
// Returns false for an idle pass (no key, nothing on the screen changed),
// after which the loop may sleep until input arrives.
bool run_menu_pass(Tool& tool);
[[noreturn]] void run_menu_loop(Tool& tool);

// Blanks columns 30 to 77 of row 23 and leaves the cursor at (23, 30),
// the colours light cyan on black: the start of the status line and of the
// number entry's prompt.
void blank_status_line(Tool& tool);
// current_number on row 23 from column 30, in light cyan.
void show_status_line(Tool& tool);
// " End Program (Y/N)?": ends the program on Y, returns on N, beeps otherwise.
void confirm_quit(Tool& tool);

// --- work_area.cpp ---

// Blanks columns 5 to 74 of rows 6 to 19, inside the blue frame.
void clear_work_area(Tool& tool);

// A result screen's heading at row 7, column 5 in bright white, leaving the
// colours at yellow on black for the rows beneath it.
void write_screen_heading(TextScreen& screen, const Text& heading);
// Asks for a new current_number on row 23 and shows it there.
void enter_number(Tool& tool);

// --- the result screens, one source each ---

void show_algebra_screen(Tool& tool);
void show_bases_screen(Tool& tool);
void show_roots_screen(Tool& tool);
void show_trig_screen(Tool& tool);

}  // namespace tally
