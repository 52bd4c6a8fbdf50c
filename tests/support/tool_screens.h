// Shared pieces of the tool's screen tests: a tool on an in-memory console,
// and expected work-area rows written as the texts placed on them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/stop.h"
#include "console/console.h"
#include "tests/support/memory_device.h"
#include "console/pc_colours.h"
#include "tool/tool.h"

namespace tally::testing {

// The code-page-437 codes the tool draws with, spelled out for the tests.
inline const std::string root_sign = "\xFB";
inline std::string box(int code) { return std::string(1, static_cast<char>(code)); }

// A tool on a terminal-like in-memory console.
struct ToolOnMemoryConsole {
  explicit ToolOnMemoryConsole(bool terminal = true)
      : device(terminal, terminal), console(device, "TM4     "), tool(console) {}
  MemoryDevice device;
  Console console;
  Tool tool;
};

// A text placed at (row, column) in one foreground colour on black.
struct Placed {
  int row;
  int column;
  std::string text;
  int foreground;
};

inline constexpr int work_first_row = 6;
inline constexpr int work_last_row = 19;
inline constexpr int work_first_column = 5;
inline constexpr int work_last_column = 74;

// Checks rows 6 to 19, columns 5 to 74: every placed text with its colours,
// and spaces everywhere else.
inline void expect_work_area(const TextScreen& screen, const std::vector<Placed>& expected,
                             const std::string& context) {
  std::vector<std::string> rows(work_last_row - work_first_row + 1,
                                std::string(work_last_column - work_first_column + 1, ' '));
  for (const Placed& placed : expected)
    rows[placed.row - work_first_row].replace(placed.column - work_first_column,
                                              placed.text.size(), placed.text);
  for (int row = work_first_row; row <= work_last_row; ++row)
    EXPECT_EQ(screen.row_text(row, work_first_column, work_last_column),
              rows[row - work_first_row])
        << context << ", row " << row;
  for (const Placed& placed : expected)
    for (int column = placed.column; column < placed.column + static_cast<int>(placed.text.size());
         ++column) {
      const Cell& cell = screen.cell(placed.row, column);
      EXPECT_EQ(cell.foreground, placed.foreground)
          << context << ", foreground at (" << placed.row << ", " << column << ")";
      EXPECT_EQ(cell.background, black)
          << context << ", background at (" << placed.row << ", " << column << ")";
    }
}

// Writes '#' over the whole work area, so that a screen that fails to clear
// it shows the remnants.
inline void scribble_over_work_area(TextScreen& screen) {
  screen.set_colours(light_magenta, black);
  for (int row = work_first_row; row <= work_last_row; ++row) {
    screen.move_cursor(row, work_first_column, 0);
    screen.write_text(std::string(work_last_column - work_first_column + 1, '#'));
  }
}

// Runs an action that must stop the program with a run-time error.
// The tool as the title leaves it: working state, frame and product name.
inline void lay_out_tool(Tool& tool) {
  start_tool(tool);
  draw_work_area_layout(tool);
}

// The tool as the menu loop leaves it, the work area filled with marks
// that a result screen must clear, and the working number set.
inline void prepare_result_screen(Tool& tool, float x) {
  lay_out_tool(tool);
  scribble_over_work_area(tool.screen);
  tool.current_number = x;
}

inline void expect_run_time_error(const std::function<void()>& action, int error_number,
                                  const std::string& context) {
  try {
    action();
    ADD_FAILURE() << context << ": no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::run_time_error) << context;
    EXPECT_EQ(stop.error_number, error_number) << context;
  }
}

}  // namespace tally::testing
