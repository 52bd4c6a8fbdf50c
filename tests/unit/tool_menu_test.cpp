/*
 * Drives the menu bar, its key handling, the quit prompt and the status line with scripted keys,
 * then reads the results back from the in-memory screen. A menu pass draws the bar if needed and
 * afterwards takes at most one menu key, so a moved highlight shows only on the following pass;
 * this is why several tests run a second pass before looking at the bar. An action runs inside the
 * pass that read its key, and a prompt takes its own further keys there. The program's end arrives
 * as a ProgramStop exception, which the tests catch.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/pc_colours.h"
#include "tests/support/tool_screens.h"

namespace tally {
namespace {

const char* const row2_labels[6] = {" [A]lgebra", " [B]ases  ", " [I]nput  ",
                                    " [R]oots  ", " [T]rig.  ", " [Q]uit   "};
const char* const placeholder_label = " [*]      ";

// Rows 4 to 25, where the bar never draws.
std::vector<Cell> below_the_bar(const TextScreen& screen) {
  std::vector<Cell> cells;
  for (int row = 4; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) cells.push_back(screen.cell(row, column));
  return cells;
}

// Maps items 1 to 6 to row 2 and 7 to 12 to row 3, ten columns each from column 11. Item 8 gives
// 11 + 10 * (7 % 6), column 21 of row 3. Exactly the selected item must be yellow on red, and the
// ten columns at either end must hold spaces.
void expect_bar(const TextScreen& screen, int selected, const std::string& context) {
  for (int item = 1; item <= 12; ++item) {
    const int row = item <= 6 ? 2 : 3;
    const int column = 11 + 10 * ((item - 1) % 6);
    const std::string label = item <= 6 ? row2_labels[item - 1] : placeholder_label;
    EXPECT_EQ(screen.row_text(row, column, column + 9), label) << context << ", item " << item;
    for (int offset = 0; offset < 10; ++offset) {
      const Cell& cell = screen.cell(row, column + offset);
      EXPECT_EQ(cell.foreground, item == selected ? yellow : white) << context << ", item " << item;
      EXPECT_EQ(cell.background, item == selected ? red : black) << context << ", item " << item;
    }
  }
  for (int row = 2; row <= 3; ++row) {
    EXPECT_EQ(screen.row_text(row, 1, 10), std::string(10, ' ')) << context;
    EXPECT_EQ(screen.row_text(row, 71, 80), std::string(10, ' ')) << context;
  }
}

// The work-area row 7 from column 5: each result screen has its own title.
std::string row7(const TextScreen& screen) {
  std::string text = screen.row_text(7, 5, 74);
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// ADD_FAILURE records the failure without throwing, so an action that returns normally is reported
// and the test goes on. Exceptions other than ProgramStop are not caught here.
void expect_orderly_end(const std::function<void()>& action, const std::string& context) {
  try {
    action();
    ADD_FAILURE() << context << ": the program did not end";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::orderly_end) << context;
  }
}

TEST(MenuBar, DrawsTwelveLabelsWithOnlyTheSelectedOneInYellowOnRed) {
  // The first and last item of each row, where the column arithmetic starts over.
  for (const int selected : {1, 6, 7, 12}) {
    testing::ToolOnMemoryConsole setup;
    testing::lay_out_tool(setup.tool);
    setup.tool.menu_selection = static_cast<float>(selected);
    run_menu_pass(setup.tool);
    expect_bar(setup.tool.screen, selected, "selection " + std::to_string(selected));
  }
}

TEST(MenuLoop, KeysThatMoveTheHighlightOrDoNothing) {
  const struct {
    const char* name;
    int selected_before;
    Text key;
    int selected_after;
  } cases[] = {
      {"6 from 12 wraps to 1", 12, "6", 1},
      {"4 from 1 wraps to 12", 1, "4", 12},
      {"6 moves right", 3, "6", 4},
      {"4 moves left", 5, "4", 4},
      {"6 from the last of row 2 goes to the first placeholder", 6, "6", 7},
      {"space on a placeholder", 7, " ", 7},
      {"space on the last placeholder", 12, " ", 12},
      {"Enter", 2, "\r", 2},
      {"Escape", 2, "\x1b", 2},
      {"Ctrl+C", 2, "\x03", 2},
      {"up arrow", 2, extended_key(scan_up), 2},
      {"right arrow", 2, extended_key(scan_right), 2},
      {"left arrow", 2, extended_key(scan_left), 2},
      {"F1", 2, extended_key(scan_f1), 2},
      {"a letter without an item", 2, "c", 2},
      {"another", 2, "Z", 2},
  };
  for (const auto& test_case : cases) {
    testing::ToolOnMemoryConsole setup;
    Tool& tool = setup.tool;
    testing::lay_out_tool(tool);
    tool.menu_selection = static_cast<float>(test_case.selected_before);
    const std::vector<Cell> before = below_the_bar(tool.screen);
    // Queued at the console as one Text, so an extended key counts as a single key.
    setup.console.push_key(test_case.key);
    run_menu_pass(tool);
    EXPECT_EQ(tool.menu_selection, static_cast<float>(test_case.selected_after)) << test_case.name;
    EXPECT_EQ(setup.console.poll_key(), "") << test_case.name << ": one key per pass";
    EXPECT_EQ(below_the_bar(tool.screen), before) << test_case.name << ": no action ran";
    // The first pass drew the bar before it read the key, so only this one shows the new
    // highlight.
    run_menu_pass(tool);
    expect_bar(tool.screen, test_case.selected_after, test_case.name);
  }
}

// A letter in either case selects its item and runs it, while the space bar runs the item already
// selected. The Input and Quit letters, which go on to read further keys, are covered by other
// tests. The number is 0 after the layout, and row7 trims the blank that ends its text: " Decimal:
// " and " 0 " are compared as " Decimal:   0".
TEST(MenuLoop, LettersAndTheSpaceBarRunTheirItems) {
  const std::string root_line = " " + testing::root_sign + " 0  =";
  const struct {
    const char* typed;
    int selected_before;
    int selected_after;
    std::string screen_title;
  } cases[] = {
      {"a", 5, 1, "Algebra"},        {"A", 5, 1, "Algebra"},
      {"b", 5, 2, " Decimal:   0"},  {"B", 5, 2, " Decimal:   0"},
      {"r", 5, 4, root_line},        {"R", 5, 4, root_line},
      {"t", 1, 5, "Trig."},          {"T", 1, 5, "Trig."},
      {" ", 1, 1, "Algebra"},        {" ", 2, 2, " Decimal:   0"},
      {" ", 4, 4, root_line},        {" ", 5, 5, "Trig."},
  };
  for (const auto& test_case : cases) {
    const std::string context = std::string("key \"") + test_case.typed + "\" from item " +
                                std::to_string(test_case.selected_before);
    testing::ToolOnMemoryConsole setup;
    Tool& tool = setup.tool;
    testing::lay_out_tool(tool);
    tool.menu_selection = static_cast<float>(test_case.selected_before);
    setup.device.type(test_case.typed);
    run_menu_pass(tool);
    EXPECT_EQ(tool.menu_selection, static_cast<float>(test_case.selected_after)) << context;
    EXPECT_EQ(row7(tool.screen), test_case.screen_title) << context;
    run_menu_pass(tool);
    expect_bar(tool.screen, test_case.selected_after, context);
  }
}

// Starting at item 1, the three 6 keys lead to 2, 3 and 4, one per pass, and only the fourth pass
// reads the space. Reading ahead would run an action too early or skip a step.
TEST(MenuLoop, KeysTypedAheadAreHandledOnePerPassInOrder) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  testing::lay_out_tool(tool);
  setup.device.type("666 ");
  for (const int expected_selection : {2, 3, 4}) {
    run_menu_pass(tool);
    EXPECT_EQ(tool.menu_selection, static_cast<float>(expected_selection));
    EXPECT_EQ(row7(tool.screen), "") << "no action yet";
  }
  run_menu_pass(tool);
  EXPECT_EQ(tool.menu_selection, 4.0f);
  EXPECT_EQ(row7(tool.screen), " " + testing::root_sign + " 0  =") << "the space ran Roots";
}

// A pass returns true when it drew the bar or read a key and false when it did neither. The 6
// therefore gives two true passes, one for the key and one for the redraw, before the idle one.
TEST(MenuLoop, AnIdlePassReportsItselfAndThePassThatDrewDoesNot) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  testing::lay_out_tool(tool);
  EXPECT_TRUE(run_menu_pass(tool)) << "the first pass draws the bar";
  EXPECT_FALSE(run_menu_pass(tool)) << "nothing typed, nothing changed";
  setup.device.type("x");
  EXPECT_TRUE(run_menu_pass(tool)) << "a key was read";
  setup.device.type("6");
  EXPECT_TRUE(run_menu_pass(tool));
  EXPECT_TRUE(run_menu_pass(tool)) << "the highlight moved on this redraw";
  EXPECT_FALSE(run_menu_pass(tool));
}

// The 6 moves the selection to item 2, q moves it on to 6 and opens the prompt, and y ends the
// program from inside it.
TEST(MenuLoop, SleepsUntilInputArrivesAndEndsOnAConfirmedQuit) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  testing::lay_out_tool(tool);
  // Only a loop that blocks for input ever receives these keys.
  setup.device.type_when_waited("6");
  setup.device.type_when_waited("q");
  setup.device.type_when_waited("y");
  expect_orderly_end([&] { run_menu_loop(tool); }, "menu loop");
  EXPECT_TRUE(setup.device.script_done());
  EXPECT_EQ(tool.menu_selection, 6.0f);
}

TEST(QuitPrompt, NoReturnsWithTheStatusLineAndTheQuitItemStillHighlighted) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  testing::lay_out_tool(tool);
  const std::vector<Cell> before = below_the_bar(tool.screen);
  // One pass takes both keys: the menu reads the q and the prompt it opens reads the n.
  setup.device.type("qn");
  run_menu_pass(tool);
  EXPECT_EQ(tool.menu_selection, 6.0f);
  // Row 23: " 0 " from column 30 in light cyan, the rest of the prompt gone.
  EXPECT_EQ(tool.screen.row_text(23, 30, 32), " 0 ");
  EXPECT_EQ(tool.screen.row_text(23, 33, 80), std::string(48, ' '));
  for (int column = 30; column <= 77; ++column) {
    EXPECT_EQ(tool.screen.cell(23, column).foreground, light_cyan) << column;
    EXPECT_EQ(tool.screen.cell(23, column).background, black) << column;
  }
  EXPECT_EQ(tool.screen.row_text(23, 1, 29), std::string(29, ' '));
  EXPECT_TRUE(setup.device.tones().empty());

  run_menu_pass(tool);
  expect_bar(tool.screen, 6, "after n");
  // Apart from row 23, nothing below the bar changed.
  std::vector<Cell> after = below_the_bar(tool.screen);
  // The cells run row by row from row 4, so row 23 starts at index 1520. Its old cells are copied
  // over the new ones to leave it out of the comparison.
  const auto row23 = static_cast<std::ptrdiff_t>((23 - 4) * 80);
  std::copy(before.begin() + row23, before.begin() + row23 + 80, after.begin() + row23);
  EXPECT_EQ(after, before);

  // The space now opens the prompt again, and "y" ends the program there.
  setup.device.type(" y");
  expect_orderly_end([&] { run_menu_pass(tool); }, "space, y");
  EXPECT_EQ(tool.screen.row_text(23, 30, 48), " End Program (Y/N)?");
  for (int column = 30; column <= 48; ++column)
    EXPECT_EQ(tool.screen.cell(23, column).foreground, light_green) << column;
  EXPECT_FALSE(tool.screen.cursor_visible());
}

TEST(QuitPrompt, EndsOnUpperOrLowerY) {
  for (const char* typed : {"qy", "qY", "QY"}) {
    testing::ToolOnMemoryConsole setup;
    testing::lay_out_tool(setup.tool);
    setup.device.type(typed);
    expect_orderly_end([&] { run_menu_pass(setup.tool); }, typed);
    EXPECT_TRUE(setup.device.tones().empty()) << typed;
  }
}

// The first q goes to the menu and opens the prompt. Of the rest, x, Enter, the up arrow and 6 are
// refused with one tone each, which makes four, and the N closes the prompt silently.
TEST(QuitPrompt, EveryOtherKeySoundsTheToneAndThePromptWaitsOn) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  testing::lay_out_tool(tool);
  for (const Text& key : {Text("q"), Text("x"), Text("\r"), extended_key(scan_up)})
    setup.console.push_key(key);
  // Arrive only when the prompt blocks for input.
  setup.device.type_when_waited("6");
  setup.device.type_when_waited("N");
  run_menu_pass(tool);
  ASSERT_EQ(setup.device.tones().size(), 4u);
  for (const MemoryDevice::Tone& tone : setup.device.tones()) {
    EXPECT_EQ(tone.frequency, 100);
    EXPECT_NEAR(tone.seconds, 2 / 18.2, 1e-9) << "two clock ticks";
  }
  EXPECT_EQ(tool.menu_selection, 6.0f) << "the 6 at the prompt moved nothing";
  EXPECT_EQ(tool.screen.row_text(23, 30, 32), " 0 ");
}

// Filling the row with # shows the exact reach of the status line: columns 30 to 77 are
// overwritten, and those on both sides keep their #. For " 0 " the text ends in column 32 and
// blanks follow up to 77.
TEST(StatusLine, ShowsTheNumberFromColumn30InLightCyanOverWhatStoodThere) {
  const struct {
    float number;
    const char* text;
  } cases[] = {{0.0f, " 0 "}, {-2.5f, "-2.5 "}, {8.0f, " 8 "}, {12345678.0f, " 1.234568E+07 "}};
  for (const auto& test_case : cases) {
    testing::ToolOnMemoryConsole setup;
    Tool& tool = setup.tool;
    testing::lay_out_tool(tool);
    tool.screen.set_colours(light_magenta, black);
    tool.screen.move_cursor(23, 1);
    tool.screen.write_text(std::string(80, '#'));
    tool.current_number = test_case.number;
    show_status_line(tool);
    const std::string text = test_case.text;
    const int end = 30 + static_cast<int>(text.size()) - 1;
    EXPECT_EQ(tool.screen.row_text(23, 30, end), text) << text;
    EXPECT_EQ(tool.screen.row_text(23, end + 1, 77), std::string(77 - end, ' ')) << text;
    EXPECT_EQ(tool.screen.row_text(23, 1, 29), std::string(29, '#')) << text;
    EXPECT_EQ(tool.screen.row_text(23, 78, 80), "###") << text;
    for (int column = 30; column <= 77; ++column)
      EXPECT_EQ(tool.screen.cell(23, column).foreground, light_cyan) << text << ", column " << column;
    EXPECT_EQ(tool.screen.foreground(), light_cyan);
    EXPECT_EQ(tool.screen.background(), black);
  }
}

// The title drops the x and stops at the first space. The three 6 keys then select item 4, the
// second space runs Roots, and q and y end the program.
TEST(Tm4, RunsFromTitleToQuitOnPipedInput) {
  testing::ToolOnMemoryConsole setup(false);
  Tool& tool = setup.tool;
  setup.device.type("x 666 qy");
  expect_orderly_end([&] { run_tool(tool); }, "piped run");
  EXPECT_EQ(row7(tool.screen), " " + testing::root_sign + " 0  =");
  EXPECT_EQ(tool.screen.row_text(1, 32, 47), "Tallymancer 4.00");
  // The bar was last drawn before the "q" was read; the prompt does not
  // redraw it.
  expect_bar(tool.screen, 4, "at the end");
  EXPECT_EQ(tool.menu_selection, 6.0f);
  EXPECT_TRUE(setup.device.script_done());
}

// The space leaves the title and the a runs Algebra; the menu's next wait then meets the end of
// input, which must stop the program in the same way as a confirmed quit.
TEST(Tm4, EndsInOrderWhenPipedInputEndsInTheMenu) {
  testing::ToolOnMemoryConsole setup(false);
  setup.device.type(" a");
  setup.device.end_input_after_script();
  expect_orderly_end([&] { run_tool(setup.tool); }, "end of input");
  EXPECT_EQ(row7(setup.tool.screen), "Algebra");
}

}  // namespace
}  // namespace tally
