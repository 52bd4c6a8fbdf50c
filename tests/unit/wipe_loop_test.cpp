/*
 * Checks the wipe in two layers: the line sequence itself, and the program run around it. The
 * WipeLoop tests open a screen and call draw_next_line on it, and as the loop object carries the
 * position in the cycle from call to call, each test makes a new one. The RunRaysweep tests hand a
 * console, an unopened screen and a recording display to run_raysweep, and feed it keys through
 * the device, the console or a callback. A run ends by throwing a ProgramStop, which a helper
 * turns into a value for the checks.
 */
#include "graphics/wipe_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/stop.h"
#include "tests/support/memory_device.h"
#include "console/pc_colours.h"
#include "console/program_end.h"

namespace tally {
namespace {

// Lines per sweep: rows 1 to 200 down, columns 1 to 640 across, then back.
constexpr int lines_of_sweep[4] = {200, 640, 200, 640};

// Colours of the sweeps of cycles 1 to 15, as the display shows them.
constexpr int sweep_colours[15][4] = {
    {1, 2, 3, 4},     {5, 6, 7, 8},     {9, 10, 11, 12}, {13, 14, 15, 1},  {2, 3, 4, 5},
    {6, 7, 8, 9},     {10, 11, 12, 13}, {14, 15, 1, 2},  {3, 4, 5, 6},     {7, 8, 9, 10},
    {11, 12, 13, 14}, {15, 0, 1, 2},    {3, 4, 5, 6},    {7, 8, 9, 10},    {11, 12, 13, 14},
};

// The colour of the swept area (rows 1-199, columns 1-639), or -1 when it
// is not one colour.
int swept_area_colour(const GraphicsScreen& screen) {
  // One corner pixel serves as the reference for the rest. The -1 cannot be mistaken for a colour,
  // since 0 (black) is a valid result: sweep 2 of cycle 12 leaves it.
  const int colour = screen.pixel(1, 1);
  for (int y = 1; y < 200; ++y)
    for (int x = 1; x < 640; ++x)
      if (screen.pixel(x, y) != colour) return -1;
  return colour;
}

bool row_0_and_column_0_black(const GraphicsScreen& screen) {
  for (int x = 0; x < 640; ++x)
    if (screen.pixel(x, 0) != 0) return false;
  for (int y = 0; y < 200; ++y)
    if (screen.pixel(0, y) != 0) return false;
  return true;
}

TEST(WipeLoop, SweepColoursCycleThroughTheTableAndRepeatFromCycle12) {
  GraphicsScreen screen;
  screen.open();
  WipeLoop loop;
  // Cycles 16 to 19 repeat cycles 12 to 15.
  for (int cycle = 1; cycle <= 19; ++cycle) {
    // Cycle 16 gives index 11, the row of cycle 12, and cycle 19 gives index 14, the last row.
    const int* expected = sweep_colours[cycle <= 15 ? cycle - 1 : 11 + (cycle - 16)];
    for (int sweep = 0; sweep < 4; ++sweep) {
      // The counts include lines that fall off the screen: row 200 and column 640 show nothing but
      // still take a call. Each sweep's colour differs from the one before, so a line left out on
      // the visible area would make the area mixed.
      for (int line = 0; line < lines_of_sweep[sweep]; ++line) loop.draw_next_line(screen);
      EXPECT_EQ(swept_area_colour(screen), expected[sweep])
          << "cycle " << cycle << " sweep " << sweep + 1;
      EXPECT_TRUE(row_0_and_column_0_black(screen))
          << "cycle " << cycle << " sweep " << sweep + 1;
      // Both checks have reported by now; going on would repeat the failure for the sweeps that
      // follow.
      if (HasFailure()) return;
    }
  }
}

TEST(WipeLoop, TheFirstLineIsRow1InBlueFromColumn1To639) {
  GraphicsScreen screen;
  screen.open();
  WipeLoop loop;
  const LineDrawn line = loop.draw_next_line(screen);
  EXPECT_EQ(line.sweep, 1);
  EXPECT_EQ(line.sweep_position, 1.0f);
  EXPECT_EQ(line.colour, 1);
  for (int x = 0; x < 640; ++x) EXPECT_EQ(screen.pixel(x, 1), x == 0 ? 0 : 1) << "x " << x;
  // One call draws one line, so the next row must still be black.
  for (int x = 0; x < 640; ++x) ASSERT_EQ(screen.pixel(x, 2), 0) << "row 2 untouched";
}

// Where each sweep begins and ends, and which way it goes.
TEST(WipeLoop, EachSweepRunsItsPositionsInOrder) {
  const struct {
    int sweep;
    LineDirection direction;
    float first;
    float last;
  } expected[] = {
      {1, LineDirection::horizontal, 1, 200},
      {2, LineDirection::vertical, 1, 640},
      {3, LineDirection::horizontal, 200, 1},
      {4, LineDirection::vertical, 640, 1},
  };
  GraphicsScreen screen;
  screen.open();
  WipeLoop loop;
  for (int cycle = 1; cycle <= 2; ++cycle)
    for (int sweep = 0; sweep < 4; ++sweep) {
      const auto& e = expected[sweep];
      // Sweep 3 runs from 200 to 1, so step is -1 and its last line, number 199 from zero, is
      // expected at 200 - 199 = 1. These whole numbers are exact in a float, so equality is a fair
      // test.
      const float step = e.last > e.first ? 1.0f : -1.0f;
      for (int line = 0; line < lines_of_sweep[sweep]; ++line) {
        const LineDrawn drawn = loop.draw_next_line(screen);
        ASSERT_EQ(drawn.sweep, e.sweep) << "cycle " << cycle << " line " << line;
        ASSERT_EQ(drawn.direction, e.direction) << "sweep " << e.sweep;
        ASSERT_EQ(drawn.sweep_position, e.first + step * static_cast<float>(line))
            << "sweep " << e.sweep;
      }
    }
}

// A display that records the lines and can hand in keys as if pressed in
// the window after a given line.
struct RecordingDisplay : GraphicsDisplay {
  // Holds the console by reference, so the console must outlive the display.
  explicit RecordingDisplay(Console& keys_to) : console(keys_to) {}
  bool open() override {
    ++opens;
    return can_show;
  }
  // The line is stored before the callback runs, so line numbers count from 1 and include the
  // current line. Keys pushed by the callback are there for the poll that follows this line.
  void line_drawn(const GraphicsScreen& screen, const LineDrawn& line) override {
    EXPECT_TRUE(screen.is_open());
    lines.push_back(line);
    if (on_line) on_line(static_cast<int>(lines.size()), console);
  }
  Console& console;
  bool can_show = true;
  int opens = 0;
  std::vector<LineDrawn> lines;
  // Left empty, it tests as false and no keys are added.
  std::function<void(int line_number, Console&)> on_line;
};

ProgramStop run_until_stop(Console& console, GraphicsScreen& screen, RecordingDisplay& display) {
  try {
    run_raysweep(console, screen, display);
  } catch (const ProgramStop& stop) {
    return stop;
  }
}

TEST(RunRaysweep, StartsWhiteOnBlackOnACleanTextScreen) {
  MemoryDevice device(false, false);
  // Typed ahead, so the run ends after its first line.
  device.type(" ");
  Console console(device, "RAYSWEEP");
  // Gives the start of the run something to clear; on an empty screen the row checks below would
  // prove nothing.
  console.screen().write_text("left over from before");
  GraphicsScreen screen;
  RecordingDisplay display(console);
  const ProgramStop stop = run_until_stop(console, screen, display);
  EXPECT_EQ(stop.kind, StopKind::orderly_end);
  const TextScreen& text = console.screen();
  EXPECT_EQ(text.foreground(), white);
  EXPECT_EQ(text.background(), black);
  EXPECT_EQ(text.border(), 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(text.row_text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(text.cursor_row(), 1);
  EXPECT_EQ(text.cursor_column(), 1);
  EXPECT_EQ(display.opens, 1);
  // Turns the stop into the exit status; the output and restore checks below look at the device
  // after this.
  EXPECT_EQ(finish_program(console, stop), 0);
  EXPECT_EQ(device.standard_output(), "") << "an orderly end writes nothing";
  EXPECT_EQ(device.restores(), 1);
}

// Keys waiting before the first poll, from the terminal, from standard input
// (a pipe: every byte a key) or from the window; each poll takes one, only
// " " ends.
TEST(RunRaysweep, EndsAfterTheLineWhosePollFindsASpace) {
  const struct {
    const char* name;
    bool from_terminal;  // else a pipe
    std::string typed;
    std::vector<Text> from_window;
    // Keys up to and including the first space, counted as keys and not bytes: on the terminal the
    // 14 bytes typed make six keys, because an escape sequence counts as one.
    std::size_t lines;
  } cases[] = {
      {"a space already waiting", false, " ", {}, 1},
      {"q, Enter, Escape, then a space", false, "q\r\x1b ", {}, 4},
      {"Q, Ctrl+C, F1, up arrow, F10, then a space on the terminal", true,
       "Q\x03\x1bOP\x1b[A\x1b[21~ ", {}, 6},
      {"Q, Ctrl+C, F1, up arrow, F10, then a space from the window", false, "",
       {"Q", char_text(3), extended_key(scan_f1), extended_key(scan_up), extended_key(scan_f10), " "}, 6},
      {"two spaces: the first ends it", false, "  ", {}, 1},
  };
  for (const auto& c : cases) {
    MemoryDevice device(c.from_terminal, false);
    if (!c.typed.empty()) device.type(c.typed);
    Console console(device, "RAYSWEEP");
    for (const Text& key : c.from_window) console.push_key(key);
    GraphicsScreen screen;
    RecordingDisplay display(console);
    const ProgramStop stop = run_until_stop(console, screen, display);
    EXPECT_EQ(stop.kind, StopKind::orderly_end) << c.name;
    EXPECT_EQ(display.lines.size(), c.lines) << c.name;
    // The lines drawn are rows 1 to n in blue, complete.
    for (std::size_t row = 1; row <= c.lines; ++row)
      EXPECT_EQ(screen.pixel(639, static_cast<int>(row)), 1) << c.name << " row " << row;
    // No line follows the one that ended the run. Column 1 is looked at because column 0 is black
    // in any case.
    EXPECT_EQ(screen.pixel(1, static_cast<int>(c.lines) + 1), 0) << c.name;
  }
}

TEST(RunRaysweep, KeysFromTheWindowAreReadOneAPollAndOnlyTheSpaceEnds) {
  MemoryDevice device(true, false);
  Console console(device, "RAYSWEEP");
  GraphicsScreen screen;
  RecordingDisplay display(console);
  display.on_line = [](int line, Console& keys) {
    if (line == 10) {
      keys.push_key(extended_key(scan_up));
      keys.push_key("x");
      keys.push_key(char_text(13));
    }
    // Two of the three earlier keys are still waiting here, so an early end would mean that the
    // queue was searched for a space instead of read in order.
    if (line == 11) keys.push_key(" ");
  };
  const ProgramStop stop = run_until_stop(console, screen, display);
  EXPECT_EQ(stop.kind, StopKind::orderly_end);
  // Polls after lines 10, 11, 12 take the three keys; the space waits behind them.
  EXPECT_EQ(display.lines.size(), 13u);
}

TEST(RunRaysweep, ASpaceDuringTheLineThatDrawsNothingStillEndsAfterIt) {
  MemoryDevice device(true, false);
  Console console(device, "RAYSWEEP");
  GraphicsScreen screen;
  RecordingDisplay display(console);
  display.on_line = [](int line, Console& keys) {
    if (line == 200) keys.push_key(" ");
  };
  const ProgramStop stop = run_until_stop(console, screen, display);
  EXPECT_EQ(stop.kind, StopKind::orderly_end);
  // Must hold before back() is called, which is undefined on an empty vector.
  ASSERT_EQ(display.lines.size(), 200u);
  EXPECT_EQ(display.lines.back().sweep, 1);
  EXPECT_EQ(display.lines.back().sweep_position, 200.0f);
  EXPECT_EQ(swept_area_colour(screen), 1) << "sweep 1 is complete";
  EXPECT_TRUE(row_0_and_column_0_black(screen));
}

TEST(RunRaysweep, WithoutAGraphicsScreenItStopsWithIllegalFunctionCallAndDrawsNothing) {
  MemoryDevice device(false, false);
  device.type(" ");
  Console console(device, "RAYSWEEP");
  GraphicsScreen screen;
  RecordingDisplay display(console);
  // Makes open() report failure, which the run answers with error 5 before any line.
  display.can_show = false;
  const ProgramStop stop = run_until_stop(console, screen, display);
  EXPECT_EQ(stop.kind, StopKind::run_time_error);
  EXPECT_EQ(stop.error_number, 5);
  EXPECT_TRUE(display.lines.empty());
  EXPECT_FALSE(screen.is_open());

  EXPECT_EQ(finish_program(console, stop), 5);
  const std::string& output = device.standard_output();
  const std::string before = "\r\nIllegal function call in module RAYSWEEP at address ";
  // The address takes 9 characters and the closing line break 2. Checking the size first keeps the
  // substr calls and the index below in range.
  ASSERT_EQ(output.size(), before.size() + 9 + 2) << output;
  EXPECT_EQ(output.substr(0, before.size()), before);
  EXPECT_EQ(output.substr(output.size() - 2), "\r\n");
  // Four characters, a colon, four characters: only the colon's place is checked, so the address
  // itself may change.
  EXPECT_EQ(output[before.size() + 4], ':');
}

}  // namespace
}  // namespace tally
