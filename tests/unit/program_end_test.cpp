// The end of a program: the stop lines on the console or as plain bytes,
// the "Hit any key" wait, the terminal given back, and run_program's
// catching of every stop.
#include "console/program_end.h"

#include <gtest/gtest.h>

#include <new>

#include "base/stop.h"
#include "console/console.h"
#include "tests/support/memory_device.h"
#include "console/pc_colours.h"

namespace tally {
namespace {

struct FinishProgram : ::testing::Test {};

TEST_F(FinishProgram, ErrorOnTheConsoleWritesAtTheCursorAndWaitsForAKey) {
  MemoryDevice device(true, true);
  Console console(device, "TM4     ");
  TextScreen& screen = console.screen();
  screen.set_text_window(1, 25);
  screen.set_colours(light_cyan, black);
  screen.move_cursor(23, 30);
  screen.write_text("New Digit:  1e39");
  screen.line_end();  // the entry's line end: cursor at (24, 1)
  device.type_when_waited("k");  // the key that ends the wait
  const ProgramStop stop{StopKind::run_time_error, 6, "0ABC:0123"};
  EXPECT_EQ(finish_program(console, stop), 6);
  // One line end from row 24 to row 25, then the screen moves up for every
  // further line end: the error line, an empty row, the prompt, and the
  // line end after the key.
  EXPECT_EQ(screen.row_text(20, 30, 45), "New Digit:  1e39");
  EXPECT_EQ(screen.row_text(22, 1, 48), "Overflow in module TM4      at address 0ABC:0123");
  EXPECT_EQ(screen.row_text(23), Text(80, ' '));
  EXPECT_EQ(screen.row_text(24, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(device.standard_output(), "");
  EXPECT_EQ(device.restores(), 1);
  EXPECT_TRUE(device.script_done()) << "the wait took the key";
}

TEST_F(FinishProgram, BreakFollowsTheTypedTextAndDiscardsWaitingKeys) {
  MemoryDevice device(true, true);
  Console console(device, "TM4     ");
  TextScreen& screen = console.screen();
  screen.set_text_window(1, 25);
  screen.move_cursor(23, 30);
  screen.write_text("New Digit:  12");
  console.push_key("x");  // typed ahead: discarded, it does not end the wait
  device.type("y");       // typed while the message is written: discarded too
  device.type_when_waited("k");
  EXPECT_EQ(finish_program(console, {StopKind::break_key, 0, {}}), 130);
  EXPECT_EQ(screen.row_text(23, 30, 50), "New Digit:  12*Break*");
  EXPECT_EQ(screen.row_text(24, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(screen.cursor_row(), 25);
}

TEST_F(FinishProgram, WithoutAConsoleTheLinesArePlainBytesAndNothingWaits) {
  MemoryDevice device(false, false);
  Console console(device, "TM4     ");
  console.screen().move_cursor(5, 5);
  const Text before = console.screen().row_text(6);
  EXPECT_EQ(finish_program(console, {StopKind::run_time_error, 6, "1111:2222"}), 6);
  EXPECT_EQ(device.standard_output(),
            "\r\nOverflow in module TM4      at address 1111:2222\r\n");
  EXPECT_EQ(console.screen().row_text(6), before) << "nothing lands on the screen";
  EXPECT_EQ(device.restores(), 1);
}

TEST_F(FinishProgram, ConsoleOutputWithPipedInputWritesOnScreenWithoutWaiting) {
  MemoryDevice device(false, true);
  Console console(device, "TM4     ");
  console.screen().move_cursor(3, 1);
  EXPECT_EQ(finish_program(console, {StopKind::break_key, 0, {}}), 130);
  EXPECT_EQ(console.screen().row_text(3, 1, 7), "*Break*");
  EXPECT_EQ(console.screen().row_text(4, 1, 3), "   ") << "no Hit any key";
  EXPECT_EQ(device.standard_output(), "");
}

TEST_F(FinishProgram, OrderlyEndWritesNothing) {
  MemoryDevice device(true, true);
  Console console(device, "TM4     ");
  console.screen().move_cursor(24, 1);
  EXPECT_EQ(finish_program(console, {}), 0);
  EXPECT_EQ(console.screen().row_text(24), Text(80, ' '));
  EXPECT_EQ(console.screen().cursor_row(), 24);
  EXPECT_EQ(device.standard_output(), "");
  EXPECT_EQ(device.restores(), 1);
}

// Memory running out ends the program with its own status: the line on
// standard output, in the line form of the stop lines, after before_end.
// The line each stop leaves, the one the web page is told of as well.
TEST(StopLine, ErrorLineBreakOrNothing) {
  const struct {
    ProgramStop stop;
    const char* line;
  } cases[] = {
      {{StopKind::run_time_error, 11, "1A2B:00FF"},
       "Division by zero in module RAYSWEEP at address 1A2B:00FF"},
      {{StopKind::break_key, 0, ""}, "*Break*"},
      {{StopKind::orderly_end, 0, ""}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(stop_line(c.stop, "RAYSWEEP"), c.line) << c.line;
}

TEST(RunProgram, OutOfMemoryWritesItsLineAndGivesTheTerminalBack) {
  MemoryDevice device(false, false);
  Console console(device, "TM4     ");
  int restores_before_end = -1;
  const int status = run_program(
      console, [] { throw std::bad_alloc(); },
      [&] { restores_before_end = device.restores(); });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(device.standard_output(), "\r\nOut of memory\r\n");
  EXPECT_EQ(restores_before_end, 0) << "before_end runs before the terminal is given back";
  EXPECT_EQ(device.restores(), 1);
}

}  // namespace
}  // namespace tally
