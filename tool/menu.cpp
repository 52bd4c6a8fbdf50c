// The main menu loop: the bar on rows 2 and 3, one key per pass, the items'
// actions; and the status line and quit prompt on row 23.
#include <array>
#include <string_view>

#include "base/stop.h"
#include "console/pc_colours.h"
#include "numeric/number_format.h"
#include "tool/screen_numbers.h"
#include "tool/tool.h"

namespace tally {

namespace {

using MenuAction = void (*)(Tool&);

struct MenuItem {
  int row;
  int column;
  std::string_view label;  // exactly 10 characters
  char key;                // upper-case selecting letter; 0 for none
  MenuAction action;       // nullptr for the placeholders
};

constexpr int menu_item_count = 12;

// The order fixes the item numbers that menu_selection holds: 1 is Algebra, 6 is Quit, 7 to 12 are
// the second row. Another entry also needs menu_item_count and the 12.0f wrap in run_menu_pass
// changed.
constexpr std::array<MenuItem, menu_item_count> menu_items = {{
    {2, 11, " [A]lgebra", 'A', show_algebra_screen},
    {2, 21, " [B]ases  ", 'B', show_bases_screen},
    {2, 31, " [I]nput  ", 'I', enter_number},
    {2, 41, " [R]oots  ", 'R', show_roots_screen},
    {2, 51, " [T]rig.  ", 'T', show_trig_screen},
    {2, 61, " [Q]uit   ", 'Q', confirm_quit},
    {3, 11, " [*]      ", 0, nullptr},
    {3, 21, " [*]      ", 0, nullptr},
    {3, 31, " [*]      ", 0, nullptr},
    {3, 41, " [*]      ", 0, nullptr},
    {3, 51, " [*]      ", 0, nullptr},
    {3, 61, " [*]      ", 0, nullptr},
}};

constexpr int highlight_foreground = yellow;
constexpr int highlight_background = red;
constexpr int plain_foreground = white;
constexpr int plain_background = black;

constexpr int status_row = 23;
constexpr int status_column = 30;
constexpr int status_width = 48;

// A placeholder's 0 and a key text that is not one character long never match. The lower-case form
// is found by offset: 'B' gives 'b'.
bool is_letter_key(const Text& key, char upper) {
  if (upper == 0 || key.size() != 1) return false;
  return key[0] == upper || key[0] == static_cast<char>(upper - 'A' + 'a');
}

void draw_menu_bar(Tool& tool) {
  TextScreen& screen = tool.screen;
  for (int number = 1; number <= menu_item_count; ++number) {
    const MenuItem& item = menu_items[static_cast<std::size_t>(number - 1)];
    if (tool.menu_selection == static_cast<float>(number))
      screen.set_colours(highlight_foreground, highlight_background);
    else
      screen.set_colours(plain_foreground, plain_background);
    screen.move_cursor(item.row, item.column, 0);
    screen.write_line(item.label);
  }
}

// number must lie from 1 to 12, as the index is not checked: 6.0 becomes index 5, Quit. The
// placeholders do nothing.
void run_item(Tool& tool, float number) {
  const MenuItem& item = menu_items[static_cast<std::size_t>(number) - 1];
  if (item.action != nullptr) item.action(tool);
}

}  // namespace

bool run_menu_pass(Tool& tool) {
  // Read before the bar is drawn, so that drawing by the bar and by an action both count.
  const auto revision_before = tool.screen.revision();
  draw_menu_bar(tool);
  const Text key = tool.console.poll_key();

  if (key == "6") tool.menu_selection += 1.0f;
  if (key == "4") tool.menu_selection -= 1.0f;
  // The selection moves in a ring: 4 on item 1 gives 0 and so 12, and 6 on item 12 gives 13 and so
  // 1.
  if (tool.menu_selection < 1.0f) tool.menu_selection = 12.0f;
  if (tool.menu_selection > 12.0f) tool.menu_selection = 1.0f;

  if (key == " ") {
    run_item(tool, tool.menu_selection);
  } else {
    for (int number = 1; number <= menu_item_count; ++number) {
      if (is_letter_key(key, menu_items[static_cast<std::size_t>(number - 1)].key)) {
        tool.menu_selection = static_cast<float>(number);
        run_item(tool, tool.menu_selection);
        break;
      }
    }
  }
  // A key always counts as work: the bar was drawn before the key was read, so a moved highlight
  // appears only in the next pass, which must come before any sleep.
  return !key.empty() || tool.screen.revision() != revision_before;
}

void run_menu_loop(Tool& tool) {
  // The loop never waits for a key; but a pass that found nothing to do
  // would only repeat itself, so it sleeps until input arrives instead of
  // spinning.
  for (;;)
    if (!run_menu_pass(tool)) tool.console.wait_for_input();
}

void blank_status_line(Tool& tool) {
  TextScreen& screen = tool.screen;
  screen.set_colours(light_cyan, black);
  screen.move_cursor(status_row, status_column);
  screen.write_line(spaces(status_width));
  // write_line moved the cursor; it goes back to column 30 so that show_status_line can write the
  // number there.
  screen.move_cursor(status_row, status_column);
}

void show_status_line(Tool& tool) {
  blank_status_line(tool);
  write_number_line(tool.screen, tool.current_number);
}

// Only N or n returns to the menu, after the status line has replaced the prompt.
void confirm_quit(Tool& tool) {
  TextScreen& screen = tool.screen;
  screen.set_colours(light_green, black);
  screen.move_cursor(status_row, status_column);
  screen.write_line(" End Program (Y/N)?");
  for (;;) {
    const Text key = tool.console.poll_key();
    // No key yet is not a wrong answer: it sleeps and polls again without reaching the tone.
    if (key.empty()) {
      tool.console.wait_for_input();
      continue;
    }
    if (key == "Y" || key == "y") end_program();
    if (key == "N" || key == "n") {
      show_status_line(tool);
      return;
    }
    tool.console.sound_tone(100, 2);
  }
}

}  // namespace tally
