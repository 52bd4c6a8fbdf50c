/*
 * Exercises number entry, both through the menu's Input item and by calling it directly. The tests
 * follow the entry from the prompt on row 23, through typed keys ended by Enter, to the stored
 * number and the redrawn status line. They also hold it to its place: results drawn earlier must
 * survive, as must the cells of row 23 outside columns 30 to 77.
 */
#include <string>
#include <vector>

#include "console/pc_colours.h"
#include "tests/support/tool_screens.h"

namespace tally {
namespace {

std::vector<Cell> work_area_cells(const TextScreen& screen) {
  std::vector<Cell> cells;
  for (int row = 5; row <= 20; ++row)
    for (int column = 1; column <= 80; ++column) cells.push_back(screen.cell(row, column));
  return cells;
}

TEST(EnterNumber, TheInputItemStoresTheNumberAndShowsItOnTheStatusLine) {
  const struct {
    const char* typed;
    float stored;
    const char* shown;
  } cases[] = {
      {"8\r", 8.0f, " 8 "},
      {"-2.5\r", -2.5f, "-2.5 "},
      {"\r", 0.0f, " 0 "},
      {".1\r", 0.1f, " .1 "},
  };
  for (const auto& test_case : cases) {
    testing::ToolOnMemoryConsole setup;
    Tool& tool = setup.tool;
    testing::lay_out_tool(tool);
    // Roots of 16 fill the work area, so a redraw for the new number would be noticed. With an
    // empty entry the 16 must also give way to 0.
    tool.current_number = 16.0f;
    show_roots_screen(tool);
    const std::vector<Cell> results_before = work_area_cells(tool.screen);
    // Something on row 23 from an earlier prompt, to be blanked.
    tool.screen.move_cursor(23, 30);
    tool.screen.write_text(" End Program (Y/N)?");

    // The menu reads the i and the entry takes the remaining keys, all within one pass.
    setup.device.type(std::string("i") + test_case.typed);
    run_menu_pass(tool);

    EXPECT_EQ(tool.current_number, test_case.stored) << test_case.typed;
    EXPECT_EQ(tool.menu_selection, 3.0f) << "the Input item stays selected";
    const std::string shown = test_case.shown;
    // The text starts at column 30, so " 8 " ends at 29 + 3 = 32.
    const int end = 29 + static_cast<int>(shown.size());
    EXPECT_EQ(tool.screen.row_text(23, 30, end), shown) << test_case.typed;
    EXPECT_EQ(tool.screen.row_text(23, end + 1, 77), std::string(77 - end, ' '))
        << test_case.typed << ": the prompt and the echo are gone";
    for (int column = 30; column <= 77; ++column)
      EXPECT_EQ(tool.screen.cell(23, column).foreground, light_cyan) << column;
    EXPECT_EQ(work_area_cells(tool.screen), results_before)
        << test_case.typed << ": the old results stay in the work area";
  }
}

TEST(EnterNumber, APromptStandsAtColumn30InLightCyanWhileTheEntryRuns) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  testing::lay_out_tool(tool);
  tool.screen.set_colours(light_magenta, black);
  tool.screen.move_cursor(23, 1);
  tool.screen.write_text(std::string(80, '#'));
  // No key is ever typed: the entry waits for one, and the script ends
  // the test there with the prompt on the screen.
  EXPECT_THROW(enter_number(tool), ScriptExhausted);
  EXPECT_EQ(tool.screen.row_text(23, 30, 41), "New Digit:  ");
  for (int column = 30; column <= 41; ++column)
    EXPECT_EQ(tool.screen.cell(23, column).foreground, light_cyan) << column;
  EXPECT_EQ(tool.screen.row_text(23, 42, 77), std::string(36, ' '));
  EXPECT_EQ(tool.screen.row_text(23, 1, 29), std::string(29, '#'));
  EXPECT_EQ(tool.screen.row_text(23, 78, 80), "###");
}

// The largest single is about 3.4E+38, so 1E39 has no value to store. The conversion must fail
// before the assignment for the old 5 to remain.
TEST(EnterNumber, ANumberBeyondTheSingleRangeStopsWithOverflow) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  testing::lay_out_tool(tool);
  tool.current_number = 5.0f;
  setup.device.type("1E39\r");
  testing::expect_run_time_error([&] { enter_number(tool); }, 6, "1E39");
  EXPECT_EQ(tool.current_number, 5.0f) << "nothing is stored";
}

}  // namespace
}  // namespace tally
