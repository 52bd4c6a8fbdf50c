/*
 * Fills a tool screen, scribbles over its work area, clears it, and compares the cells with what
 * is due: blanks inside, the earlier cells outside. The outside cells have to be copied after the
 * last drawing and before the clearing.
 */
#include <string>
#include <vector>

#include "console/pc_colours.h"
#include "tests/support/tool_screens.h"

namespace tally {
namespace {

std::vector<Cell> row_cells(const TextScreen& screen, int row, int first, int last) {
  std::vector<Cell> cells;
  for (int column = first; column <= last; ++column) cells.push_back(screen.cell(row, column));
  return cells;
}

TEST(ClearWorkArea, BlanksColumns5To74OfRows6To19AndNothingElse) {
  testing::ToolOnMemoryConsole setup;
  Tool& tool = setup.tool;
  start_tool(tool);
  draw_work_area_layout(tool);
  run_menu_pass(tool);
  tool.current_number = 8.0f;
  show_status_line(tool);
  testing::scribble_over_work_area(tool.screen);

  // Rows 6 to 19 add two pieces each, left and right of the work area, and the other 11 rows one
  // piece each: 39 in all.
  std::vector<std::vector<Cell>> kept;
  for (int row = 1; row <= 25; ++row) {
    if (row >= 6 && row <= 19) {
      kept.push_back(row_cells(tool.screen, row, 1, 4));
      kept.push_back(row_cells(tool.screen, row, 75, 80));
    } else {
      kept.push_back(row_cells(tool.screen, row, 1, 80));
    }
  }

  clear_work_area(tool);

  for (int row = 6; row <= 19; ++row)
    for (int column = 5; column <= 74; ++column) {
      const Cell& cell = tool.screen.cell(row, column);
      EXPECT_EQ(cell.code, ' ') << row << ", " << column;
      EXPECT_EQ(cell.foreground, white) << row << ", " << column;
      EXPECT_EQ(cell.background, black) << row << ", " << column;
    }
  // Walks the rows in the order that filled kept, since only that order ties a piece to its row.
  std::size_t index = 0;
  for (int row = 1; row <= 25; ++row) {
    if (row >= 6 && row <= 19) {
      EXPECT_EQ(row_cells(tool.screen, row, 1, 4), kept[index++]) << "frame side, row " << row;
      EXPECT_EQ(row_cells(tool.screen, row, 75, 80), kept[index++]) << "frame side, row " << row;
    } else {
      EXPECT_EQ(row_cells(tool.screen, row, 1, 80), kept[index++]) << "row " << row;
    }
  }
  // Fixed values from here on, as the comparison above would also pass if the frame had never been
  // drawn.
  EXPECT_EQ(tool.screen.cell(6, 1).code, 179) << "the frame is still there";
  EXPECT_EQ(tool.screen.row_text(23, 30, 32), " 8 ") << "the status line is still there";
  EXPECT_EQ(tool.screen.cursor_row(), 20);
  EXPECT_EQ(tool.screen.cursor_column(), 1);
  EXPECT_FALSE(tool.screen.cursor_visible());
  EXPECT_EQ(tool.screen.foreground(), white);
  EXPECT_EQ(tool.screen.background(), black);
}

}  // namespace
}  // namespace tally
