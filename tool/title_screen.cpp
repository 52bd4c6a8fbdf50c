// Start-up, the animated title screen and the permanent work-area layout.
#include <cstdint>
#include <string_view>

#include "console/pc_colours.h"
#include "numeric/arithmetic.h"
#include "tool/tool.h"

namespace tally {

namespace {

// Code-page-437 box-drawing characters of the frames.
constexpr int top_left_corner = 218;      // ┌
constexpr int top_right_corner = 191;     // ┐
constexpr int bottom_left_corner = 192;   // └
constexpr int bottom_right_corner = 217;  // ┘
constexpr int horizontal_line = 196;      // ─
constexpr int vertical_line = 179;        // │
constexpr int double_horizontal = 205;    // ═

// The Trig screen's degree lines use this value, one unit in the last place
// above the single nearest pi, as the tool has always shown it.
constexpr float tool_pi_value = 3.141593f;
// The builtin, as the WebAssembly toolchain's library has no std::bit_cast.
static_assert(__builtin_bit_cast(std::uint32_t, tool_pi_value) == 0x40490FDCu);

constexpr float frame_start_column = 40.0f;

struct TitleText {
  int row;
  int column;
  int colour;
  std::string_view text;
};

// The texts below the small frame, in drawing order. The three disclaimer
// rows (19 to 21) share one colour call; the rule on row 22 is
// built from its character.
constexpr TitleText title_texts_above_disclaimer[] = {
    {7, 32, yellow, "Tallymancer 4.00"},
    {12, 35, light_green, "Written By:"},
    {13, 37, white, "Quorix"},
    {15, 33, light_green, "Distributed By:"},
    {16, 36, white, "Vantrelle"},
    {17, 31, white, "Quorix Enterprises"},
};
constexpr int disclaimer_colour = light_blue;
constexpr TitleText disclaimer_lines[] = {
    {19, 18, disclaimer_colour, ""},
    {20, 14, disclaimer_colour, ""},
    {21, 17, disclaimer_colour, ""},
};
// Row 22: a yellow rule of 26 double lines.
constexpr int rule_row = 22;
constexpr int rule_column = 27;
constexpr int rule_colour = yellow;
constexpr int rule_length = 26;
constexpr TitleText press_space_line = {23, 28, light_magenta, "Press SpaceBar to begin."};

void draw_frame(Tool& tool, int top_row, int bottom_row) {
  TextScreen& screen = tool.screen;
  const int column = to_int16(tool.box_column);
  const int width = to_int16(tool.box_width);
  screen.move_cursor(top_row, column, 0);
  screen.write_line(char_text(top_left_corner) + repeat_char(width, horizontal_line) +
                    char_text(top_right_corner));
  const Text side = char_text(vertical_line) + spaces(width) + char_text(vertical_line);
  for (float row = static_cast<float>(top_row + 1); row < static_cast<float>(bottom_row); ++row) {
    screen.move_cursor(to_int16(row), column, 0);
    screen.write_line(side);
  }
  screen.move_cursor(bottom_row, column, 0);
  screen.write_line(char_text(bottom_left_corner) + repeat_char(width, horizontal_line) +
                    char_text(bottom_right_corner));
}

// Polls until the space bar; every other key is read and dropped. Between
// polls that find nothing it sleeps until input arrives.
void wait_for_space_bar(Console& console) {
  for (;;) {
    const Text key = console.poll_key();
    if (key == " ") return;
    if (key.empty()) console.wait_for_input();
  }
}

}  // namespace

void start_tool(Tool& tool) {
  TextScreen& screen = tool.screen;
  screen.set_colours(white, black, black);
  // Row 25 carries no console text of its own on this console (no key
  // labels), so there is nothing to take off it before the clear.
  screen.clear_screen();
  screen.set_text_window(1, 25);
  tool.menu_selection = 1.0f;
  tool.current_number = 0.0f;
  tool.pi_value = tool_pi_value;
}

void animate_frame(Tool& tool, int top_row, int bottom_row, int end_column) {
  tool.box_column = frame_start_column;
  while (tool.box_column >= static_cast<float>(end_column)) {
    draw_frame(tool, top_row, bottom_row);
    // Drawn in no time; on a terminal each frame is held long enough to see.
    tool.console.present_frame();
    tool.box_width += 2.0f;
    tool.box_column -= 1.0f;
  }
}

void show_title_screen(Tool& tool) {
  TextScreen& screen = tool.screen;
  screen.set_colours(light_red, black, black);
  screen.move_cursor(3, 26, 0);
  screen.write_line("Quorix Enterprises presents:");

  // box_width is whatever start-up left it (0): the first frame is ┌┐.
  screen.set_colours(light_cyan, black, black);
  animate_frame(tool, 5, 9, 20);

  for (const TitleText& line : title_texts_above_disclaimer) {
    screen.set_colours(line.colour, black, black);
    screen.move_cursor(line.row, line.column, 0);
    screen.write_line(line.text);
  }
  screen.set_colours(disclaimer_colour, black, black);
  for (const TitleText& line : disclaimer_lines) {
    screen.move_cursor(line.row, line.column);
    screen.write_line(line.text);
  }
  screen.set_colours(rule_colour, black, black);
  screen.move_cursor(rule_row, rule_column);
  screen.write_line(repeat_char(rule_length, double_horizontal));
  screen.set_colours(press_space_line.colour, black, black);
  screen.move_cursor(press_space_line.row, press_space_line.column);
  screen.write_line(press_space_line.text);

  wait_for_space_bar(tool.console);
}

void draw_work_area_layout(Tool& tool) {
  TextScreen& screen = tool.screen;
  screen.set_colours(white, black, black);
  screen.clear_screen();
  tool.box_width = 0.0f;

  screen.set_colours(blue, black, black);
  animate_frame(tool, 5, 20, 1);

  screen.set_colours(light_red, black);
  screen.move_cursor(1, 32, 0);
  screen.write_line("Tallymancer 4.00");
}

}  // namespace tally
