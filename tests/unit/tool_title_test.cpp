/*
 * Checks the path from start to the empty work area: the start state, the growing frame, the title
 * screen with its wait for the space bar, and the layout that replaces it. The tests call these
 * steps in the order they build on each other, with start_tool first, and read characters and
 * colours back from the in-memory screen. Keys are scripted on the device before the title is
 * shown, because that call returns only once it has read a space. The device also keeps the
 * presented screens, which lets the animation be checked frame by frame.
 */
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "console/pc_colours.h"
#include "tests/support/tool_screens.h"

namespace tally {
namespace {

using testing::box;

// The characters and colours of a stretch of a row.
void expect_text_at(const TextScreen& screen, int row, int column, const std::string& text,
                    int foreground, const std::string& context) {
  EXPECT_EQ(screen.row_text(row, column, column + static_cast<int>(text.size()) - 1), text)
      << context << " at (" << row << ", " << column << ")";
  for (int offset = 0; offset < static_cast<int>(text.size()); ++offset) {
    EXPECT_EQ(screen.cell(row, column + offset).foreground, foreground)
        << context << ", foreground at (" << row << ", " << column + offset << ")";
    EXPECT_EQ(screen.cell(row, column + offset).background, black)
        << context << ", background at (" << row << ", " << column + offset << ")";
  }
}

// Looks at characters only; leftover colours on spaces do not count.
bool row_is_blank(const TextScreen& screen, int row) {
  return screen.row_text(row) == std::string(80, ' ');
}

TEST(StartTool, PutsTheScreenIntoItsWorkingStateAndSetsTheValues) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  // Values other than the expected ones, so a start that left them alone would fail.
  tool.menu_selection = 7.0f;
  tool.current_number = 5.0f;
  start_tool(tool);
  EXPECT_EQ(tool.screen.window_first_row(), 1);
  EXPECT_EQ(tool.screen.window_last_row(), 25);
  EXPECT_EQ(tool.screen.foreground(), white);
  EXPECT_EQ(tool.screen.background(), black);
  EXPECT_EQ(tool.screen.border(), 0);
  EXPECT_EQ(tool.screen.cursor_row(), 1);
  EXPECT_EQ(tool.screen.cursor_column(), 1);
  EXPECT_EQ(tool.menu_selection, 1.0f);
  EXPECT_EQ(tool.current_number, 0.0f);
  // Compared by bits because this value is one step above 0x40490FDB, the single nearest to pi,
  // and seven digits show both as 3.141593.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(tool.pi_value), 0x40490FDCu);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(row_is_blank(tool.screen, row)) << row;
}

TEST(FrameAnimation, FirstFrameIsTwoCharactersWideInColumns40And41) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  start_tool(tool);
  tool.screen.set_colours(light_cyan, black, black);
  // An end column of 40 stops the animation after its first frame.
  animate_frame(tool, 5, 9, 40);
  expect_text_at(tool.screen, 5, 40, box(218) + box(191), 11, "top");
  for (int row = 6; row <= 8; ++row) expect_text_at(tool.screen, row, 40, box(179) + box(179), 11, "side");
  expect_text_at(tool.screen, 9, 40, box(192) + box(217), 11, "bottom");
  EXPECT_EQ(tool.screen.row_text(5, 1, 39), std::string(39, ' '));
  EXPECT_EQ(tool.screen.row_text(5, 42, 80), std::string(39, ' '));
  // The frame just drawn began in column 40; box_column has already moved on to 39, the left side
  // a next frame would have.
  EXPECT_EQ(tool.box_width, 2.0f);
  EXPECT_EQ(tool.box_column, 39.0f);
}

TEST(FrameAnimation, LargeFrameEndsInColumn80AndLeavesTheCursorOnRow21) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  start_tool(tool);
  tool.screen.set_colours(blue, black, black);
  animate_frame(tool, 5, 20, 1);
  expect_text_at(tool.screen, 5, 1, box(218) + std::string(78, '\xC4') + box(191), 1, "top");
  expect_text_at(tool.screen, 20, 1, box(192) + std::string(78, '\xC4') + box(217), 1, "bottom");
  // Writing the last corner in column 80 takes the cursor to the start of the next row. A scroll
  // would have moved the frame's top border up into row 4.
  EXPECT_EQ(tool.screen.cursor_row(), 21);
  EXPECT_EQ(tool.screen.cursor_column(), 1);
  EXPECT_TRUE(row_is_blank(tool.screen, 4)) << "no scrolling";
  EXPECT_EQ(tool.box_width, 80.0f) << "40 frames, each 2 wider";
}

// The left border of the frame on a row of a frame's screen (0 if none).
int frame_left_column(const TextScreen& screen, int row) {
  for (int column = 1; column <= screen_columns; ++column)
    if (screen.cell(row, column).code == 218) return column;
  // Columns start at 1, so 0 cannot be mistaken for a real position.
  return 0;
}

// The left side starts in column 40 and the right in 41, and each frame moves both out by one.
// Index 20 of the small animation thus spans columns 20 to 61, and index 39 of the large one 1 to
// 80. The counts follow as 40 - 20 + 1 = 21 and 40 - 1 + 1 = 40.
TEST(FrameAnimation, EachFrameIsPresentedOnceItIsComplete) {
  const struct {
    const char* what;
    int top_row;
    int bottom_row;
    int end_column;
    int frames;  // from column 40 out to the end column, one column a frame
  } animations[] = {
      {"small", 5, 9, 20, 21},
      {"large", 5, 20, 1, 40},
  };
  for (const auto& animation : animations) {
    testing::ToolOnMemoryConsole setup;
    Tool& tool = setup.tool;
    start_tool(tool);
    tool.box_width = 0.0f;
    animate_frame(tool, animation.top_row, animation.bottom_row, animation.end_column);
    const std::vector<TextScreen>& frames = setup.device.frames();
    // Fatal, unlike the checks below, because the loop indexes frames up to the expected count.
    ASSERT_EQ(static_cast<int>(frames.size()), animation.frames) << animation.what;
    for (int index = 0; index < animation.frames; ++index) {
      const TextScreen& frame = frames[static_cast<std::size_t>(index)];
      const int left = 40 - index;
      const int right = 41 + index;
      // The frame in the presented screen is whole: its top and bottom rows
      // and both sides at the same columns.
      EXPECT_EQ(frame_left_column(frame, animation.top_row), left) << animation.what << index;
      EXPECT_EQ(frame.cell(animation.top_row, right).code, 191) << animation.what << index;
      EXPECT_EQ(frame.cell(animation.bottom_row, left).code, 192) << animation.what << index;
      EXPECT_EQ(frame.cell(animation.bottom_row, right).code, 217) << animation.what << index;
      for (int row = animation.top_row + 1; row < animation.bottom_row; ++row) {
        EXPECT_EQ(frame.cell(row, left).code, 179) << animation.what << index << " row " << row;
        EXPECT_EQ(frame.cell(row, right).code, 179) << animation.what << index << " row " << row;
      }
    }
  }
}

TEST(TitleScreen, ShowsEveryTextInItsPlaceAndColourInsideTheLastSmallFrame) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  start_tool(tool);
  setup.device.type(" ");
  show_title_screen(tool);
  const TextScreen& screen = tool.screen;

  expect_text_at(screen, 3, 26, "Quorix Enterprises presents:", 12, "presents");
  // The last small frame: columns 20 to 61, inner width 40, light cyan.
  expect_text_at(screen, 5, 20, box(218) + std::string(40, '\xC4') + box(191), 11, "frame top");
  for (int row = 6; row <= 8; ++row) {
    expect_text_at(screen, row, 20, box(179), 11, "frame left");
    expect_text_at(screen, row, 61, box(179), 11, "frame right");
  }
  expect_text_at(screen, 9, 20, box(192) + std::string(40, '\xC4') + box(217), 11, "frame bottom");
  EXPECT_EQ(screen.row_text(6, 21, 60), std::string(40, ' '));
  // The name takes columns 32 to 47 of the frame's inner 21 to 60, leaving 11 blanks before it and
  // 13 after.
  EXPECT_EQ(screen.row_text(7, 21, 31), std::string(11, ' '));
  EXPECT_EQ(screen.row_text(7, 48, 60), std::string(13, ' '));

  expect_text_at(screen, 7, 32, "Tallymancer 4.00", 14, "name");
  expect_text_at(screen, 12, 35, "Written By:", 10, "written");
  expect_text_at(screen, 13, 37, "Quorix", 15, "maker");
  expect_text_at(screen, 15, 33, "Distributed By:", 10, "distributed");
  expect_text_at(screen, 16, 36, "Vantrelle", 15, "distributor");
  expect_text_at(screen, 17, 31, "Quorix Enterprises", 15, "distributor's company");
  expect_text_at(screen, 22, 27, std::string(26, '\xCD'), 14, "rule");
  expect_text_at(screen, 23, 28, "Press SpaceBar to begin.", 13, "prompt");
  for (int row : {1, 2, 4, 10, 11, 14, 18, 24, 25})
    EXPECT_TRUE(row_is_blank(screen, row)) << "row " << row;
  EXPECT_FALSE(screen.cursor_visible());
}

// Every cell of the screen, for comparing two runs.
std::vector<Cell> all_cells(const TextScreen& screen) {
  std::vector<Cell> cells;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) cells.push_back(screen.cell(row, column));
  return cells;
}

// Runs the title on a separate tool with nothing but the space typed, as the reference picture for
// tests that type other keys first.
std::vector<Cell> title_with_only_a_space() {
  testing::ToolOnMemoryConsole setup;
  start_tool(setup.tool);
  setup.device.type(" ");
  show_title_screen(setup.tool);
  return all_cells(setup.tool.screen);
}

// Keys with a meaning in the menu, such as q and 6, are dropped like the others. The title must
// not read past the space: the a after it stays queued for whatever reads next, and the screen is
// the same as with a lone space.
TEST(TitleScreen, DropsEveryKeyBeforeTheSpaceBarAndStopsAtIt) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  start_tool(tool);
  // Typed during the animation: dropped up to the space, the rest stays.
  setup.device.type("xq\r\x1b[A6 a");
  show_title_screen(tool);
  EXPECT_EQ(setup.console.poll_key(), "a");
  EXPECT_EQ(setup.console.poll_key(), "");
  EXPECT_EQ(all_cells(tool.screen), title_with_only_a_space()) << "dropped keys show nothing";
}

// The first wait brings z and y, neither of which ends the title, so it must wait a second time
// for the space. script_done confirms that both deliveries took place.
TEST(TitleScreen, SleepsUntilInputArrivesBetweenEmptyPolls) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  start_tool(tool);
  // These keys only arrive once the title blocks waiting for input; a wait
  // that only polled would never see them.
  setup.device.type_when_waited("zy");
  setup.device.type_when_waited(" ");
  show_title_screen(tool);
  EXPECT_TRUE(setup.device.script_done());
  EXPECT_EQ(all_cells(tool.screen), title_with_only_a_space());
}

// Piped input that has run dry can no longer supply the space, so waiting on would hang; the wait
// has to end the program as an orderly stop.
TEST(TitleScreen, EndsInOrderWhenPipedInputEndsBeforeTheSpace) {
  testing::ToolOnMemoryConsole setup(false);
  start_tool(setup.tool);
  setup.device.type("abc");
  setup.device.end_input_after_script();
  try {
    show_title_screen(setup.tool);
    ADD_FAILURE() << "the end of input must end the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::orderly_end);
  }
}

// Running the title first gives the layout a full screen to clear. The product name moves from row
// 7 to row 1, the frame becomes the large blue one, and everything else from the title has to be
// gone.
TEST(WorkAreaLayout, LeavesTheBlueFrameAndTheProductNameAndNothingElse) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  start_tool(tool);
  setup.device.type(" ");
  show_title_screen(tool);
  draw_work_area_layout(tool);
  const TextScreen& screen = tool.screen;

  expect_text_at(screen, 1, 32, "Tallymancer 4.00", 12, "name");
  EXPECT_EQ(screen.row_text(1, 1, 31), std::string(31, ' '));
  EXPECT_EQ(screen.row_text(1, 48, 80), std::string(33, ' '));
  expect_text_at(screen, 5, 1, box(218) + std::string(78, '\xC4') + box(191), 1, "frame top");
  // Rows 6 to 19 lie between the borders on 5 and 20; each may hold only its two sides, with
  // columns 2 to 79 empty.
  for (int row = 6; row <= 19; ++row) {
    expect_text_at(screen, row, 1, box(179), 1, "frame left");
    expect_text_at(screen, row, 80, box(179), 1, "frame right");
    EXPECT_EQ(screen.row_text(row, 2, 79), std::string(78, ' ')) << "row " << row;
  }
  expect_text_at(screen, 20, 1, box(192) + std::string(78, '\xC4') + box(217), 1, "frame bottom");
  for (int row : {2, 3, 4, 21, 22, 23, 24, 25})
    EXPECT_TRUE(row_is_blank(screen, row)) << "row " << row;
  EXPECT_FALSE(screen.cursor_visible());
}

}  // namespace
}  // namespace tally
