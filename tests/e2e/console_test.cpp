// The terminal layer end to end: the probe program on a pseudo-terminal with
// a real terminal emulator on the other side.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "console/pc_colours.h"
#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// Runs the probe program on a pseudo-terminal, types keys or sends signals, and checks the
// emulated screen, the terminal settings and the exit status. The fixture holds one terminal per
// test; start() saves its settings before the spawn, so that later checks can tell whether the
// program gave the terminal back. The text in the last cells is the sign that the first screen has
// been painted, and input follows only after it. Tests that need several runs make a fresh
// terminal for each, and the last ones use a small terminal or none.
struct Probe : ::testing::Test {
  PtyTerminal terminal;
  termios before{};
  void start(const SpawnOptions& options = {}) {
    before = terminal.settings();
    terminal.spawn(CONSOLE_PROBE_PATH, options);
    ASSERT_TRUE(terminal.wait_for_text(25, 71, "last cells"));
    terminal.settle();
  }
};

TEST_F(Probe, ShowsEveryPcColourAsItsAnsiColour) {
  start();
  for (int colour = 0; colour < 16; ++colour) {
    // The samples stand five columns apart, from column 1 for colour 0 to column 76 for colour 15.
    const ScreenCell cell = terminal.cell(1, colour * 5 + 1);
    EXPECT_EQ(cell.text, "C") << "colour " << colour;
    EXPECT_EQ(cell.foreground, ansi_for_pc[colour]) << "colour " << colour;
    // Black on black could not be seen, so colour 0 is expected on light grey.
    EXPECT_EQ(cell.background, colour == 0 ? light_grey : black) << "colour " << colour;
  }
}

TEST_F(Probe, ShowsCodePage437GlyphsAndTheLastCellWithoutScrolling) {
  start();
  // Fourteen columns, one per glyph, though the box characters take several bytes each in UTF-8.
  EXPECT_EQ(terminal.row_text(3, 1, 14), "┌─┐│└┘═√ probe");
  EXPECT_EQ(terminal.cell(3, 1).foreground, ansi_for_pc[14]);
  EXPECT_EQ(terminal.cell(3, 1).background, ansi_for_pc[4]);
  EXPECT_EQ(terminal.row_text(25, 71, 80), "last cells");
  // The text above ends in column 80 of the last row; had writing there scrolled the screen, row 1
  // would no longer begin with C00.
  EXPECT_EQ(terminal.row_text(1, 1, 3), "C00");
  EXPECT_FALSE(terminal.cursor_visible());
}

TEST_F(Probe, SendsNothingWhileIdle) {
  start();
  // Counting bytes also catches a repaint that leaves the picture unchanged.
  const auto received = terminal.bytes_received();
  terminal.pump(400ms);
  EXPECT_EQ(terminal.bytes_received(), received);
}

TEST_F(Probe, OrderlyEndGivesTheTerminalBack) {
  start();
  // Without this check the comparison after the exit would also pass for a program that never
  // touched the settings.
  EXPECT_FALSE(same_settings(terminal.settings(), before)) << "raw mode was never entered";
  terminal.type("q");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.row_text(25, 71, 80), "last cells") << "the last screen stays";
}

TEST_F(Probe, SignalsGiveTheTerminalBack) {
  // Each signal ends its program, so each gets a terminal and a child of its own.
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV}) {
    PtyTerminal fresh;
    const termios original = fresh.settings();
    fresh.spawn(CONSOLE_PROBE_PATH);
    ASSERT_TRUE(fresh.wait_for_text(25, 71, "last cells"));
    ::kill(fresh.child_pid(), signal_number);
    // The shell's convention: SIGTERM, number 15, gives 143.
    EXPECT_EQ(fresh.wait_exit(), 128 + signal_number) << "signal " << signal_number;
    EXPECT_TRUE(same_settings(fresh.settings(), original)) << "signal " << signal_number;
    EXPECT_TRUE(fresh.cursor_visible()) << "signal " << signal_number;
  }
}

TEST_F(Probe, SuspendGivesTheTerminalBackAndResumeTakesItAndRepaints) {
  SpawnOptions job;
  job.as_job = true;
  start(job);
  const termios raw = terminal.settings();
  ::kill(terminal.child_pid(), SIGTSTP);
  // kill returns before the program has dealt with the signal, so the settings may be compared
  // only once it has stopped.
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.program_stopped(); })) << "stopped";
  EXPECT_TRUE(same_settings(terminal.settings(), before)) << "suspended with the terminal given back";
  // Resets the colours, clears the screen and writes a prompt, so that the text awaited after
  // SIGCONT must have been painted anew.
  terminal.scribble("\x1b[0m\x1b[2J\x1b[Hshell$ ");
  ::kill(terminal.child_pid(), SIGCONT);
  EXPECT_TRUE(terminal.wait_for_text(25, 71, "last cells")) << "repainted";
  EXPECT_TRUE(same_settings(terminal.settings(), raw)) << "raw mode again";
  EXPECT_EQ(terminal.row_text(1, 1, 3), "C00");
  terminal.type("q");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

// Suspend and resume signals arriving close together, even while the program
// is still handling the previous one, must leave it on the terminal in raw
// mode and working: first as a job, then as a session leader whose group the
// system never stops.
TEST_F(Probe, SuspendAndResumeInQuickSuccessionLeaveTheProgramWorking) {
  for (const bool as_job : {true, false}) {
    PtyTerminal fresh;
    const termios original = fresh.settings();
    SpawnOptions options;
    options.as_job = as_job;
    fresh.spawn(CONSOLE_PROBE_PATH, options);
    ASSERT_TRUE(fresh.wait_for_text(25, 71, "last cells"));
    const termios raw = fresh.settings();
    for (int round = 0; round < 200; ++round) {
      ::kill(fresh.child_pid(), SIGTSTP);
      // Even rounds pause for 0 to 990 microseconds, so the resume falls at different points of
      // the suspend handling; odd rounds send it at once.
      if (round % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(round * 5));
      ::kill(fresh.child_pid(), SIGCONT);
    }
    // The last resume may have come before the stop it was meant to end.
    EXPECT_TRUE(fresh.wait_until([&] {
      // The condition acts as well as tests: while the program is found stopped, it is sent
      // another SIGCONT.
      if (fresh.program_stopped()) ::kill(fresh.child_pid(), SIGCONT);
      return !fresh.program_stopped() && same_settings(fresh.settings(), raw);
    })) << (as_job ? "as a job" : "as a session leader");
    // Right settings alone do not show that input still works; a key must get through. It is still
    // key 1, so the signals were not counted as keys.
    fresh.type("x");
    EXPECT_TRUE(fresh.wait_for_text(10, 1, "key 1: 78")) << (as_job ? "as a job" : "as a session leader");
    fresh.type("q");
    EXPECT_EQ(fresh.wait_exit(), 0);
    EXPECT_TRUE(same_settings(fresh.settings(), original));
  }
}

TEST_F(Probe, KeysOfTheTerminalArriveAsKeyTexts) {
  start();
  // All cases go to one running program, whose key counter goes on; inserting or moving a case
  // changes the numbers behind it. The codes are hexadecimal, and the arrow arrives as two bytes,
  // 00 and 48.
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"x", "key 1: 78"},
      {"\x03", "key 2: 03"},         // Ctrl+C is a key, not a signal
      {"\x1a", "key 3: 1A"},         // so is Ctrl+Z
      {"\r", "key 4: 0D"},           // Enter is 13
      {"\x1b[A", "key 5: 00 48"},    // up arrow
      {"\x7f", "key 6: 08"},         // Backspace
      {"\x1b", "key 7: 1B"},         // a lone Escape, after a short silence
  };
  for (const auto& key : cases) {
    terminal.type(key.bytes);
    // Row 10 is reused for each key, so its text must be seen before the next key is typed.
    EXPECT_TRUE(terminal.wait_for_text(10, 1, key.shown, 2000ms))
        << "typed " << key.shown << ", row 10 shows " << terminal.row_text(10);
  }
}

TEST_F(Probe, ErrorStopWaitsForAKeyOnTheConsole) {
  start();
  terminal.type("x");
  ASSERT_TRUE(terminal.wait_for_text(10, 1, "key 1"));
  terminal.type("e");
  ASSERT_TRUE(terminal.wait_for_text(13, 1, "Hit any key to return to system"));
  const std::string line = terminal.row_text(11);
  // Compares only the fixed wording and leaves the address itself open.
  EXPECT_EQ(line.substr(0, 37), "Overflow in module PROBE    at addres");
  EXPECT_FALSE(terminal.wait_exit(300ms).has_value()) << "it must wait for a key";
  terminal.type("k");
  // The exit status is the error number, 6 for overflow.
  EXPECT_EQ(terminal.wait_exit(), 6);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_EQ(terminal.cursor_row(), 14);
  EXPECT_EQ(terminal.cursor_column(), 1);
}

TEST_F(Probe, ErrorLineGoesToStandardOutputWhenItIsAPipe) {
  SpawnOptions options;
  options.stdout_to_terminal = false;
  // The first screen must still reach the terminal although standard output is a pipe.
  start(options);
  terminal.type("e");
  EXPECT_EQ(terminal.wait_exit(), 6) << "no wait when standard output is not the console";
  const std::string& out = terminal.standard_output();
  // A line of 48 characters between two CR LF pairs: 39 of fixed wording, checked below, leave 9
  // for the address.
  ASSERT_EQ(out.size(), 2 + 48 + 2) << out;
  EXPECT_EQ(out.substr(0, 2), "\r\n");
  EXPECT_EQ(out.substr(2, 39), "Overflow in module PROBE    at address ");
  EXPECT_EQ(out.substr(50), "\r\n");
}

TEST_F(Probe, BreakWritesBehindTheText) {
  start();
  terminal.type("b");
  ASSERT_TRUE(terminal.wait_for_text(21, 1, "Hit any key to return to system"));
  EXPECT_EQ(terminal.row_text(20, 5, 16), "typed*Break*");
  // Keys typed during the short pause before the wait are discarded.
  terminal.pump(400ms);
  // Typed only after the pause has passed; an earlier key would be lost and the program would go
  // on waiting.
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(), 130);
}

TEST_F(Probe, VisibleCursorShowsWhereTheModelHasIt) {
  start();
  terminal.type("v");
  // The probe starts with the cursor hidden, so its appearance shows that the key has been
  // handled.
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.cursor_visible(); }));
  EXPECT_EQ(terminal.cursor_row(), 12);
  EXPECT_EQ(terminal.cursor_column(), 10);
}

TEST(ProbeOnASmallTerminal, ShowsANoticeAndRepaintsWhenThereIsRoom) {
  // Given as rows, then columns, while the notice names columns first: "70 x 20".
  PtyTerminal terminal(20, 70);
  terminal.spawn(CONSOLE_PROBE_PATH);
  // Joins all rows, so that the test does not depend on where the notice stands.
  auto notice = [&] {
    std::string text;
    for (int row = 1; row <= 20; ++row) text += terminal.row_text(row, 1, 70) + "\n";
    return text;
  };
  // The usual wait for row 25 cannot serve here, as this terminal has only 20 rows.
  ASSERT_TRUE(terminal.wait_until([&] { return notice().find("80 x 24") != std::string::npos; }))
      << notice();
  EXPECT_NE(notice().find("70 x 20"), std::string::npos) << notice();
  terminal.resize(25, 80);
  EXPECT_TRUE(terminal.wait_for_text(25, 71, "last cells"));
  EXPECT_EQ(terminal.row_text(1, 1, 3), "C00");
  terminal.type("q");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST(ProbeWithoutATerminal, RunsHeadlessAndEndsWithTheInput) {
  // No "q" is among the keys, so it is the end of the input that ends the program, with status 0
  // and nothing on standard output.
  const HeadlessRun run = run_headless(CONSOLE_PROBE_PATH, "xyz");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output, "");
}

TEST(ProbeWithoutATerminal, ErrorLineOnStandardOutputAndNoWait) {
  const HeadlessRun run = run_headless(CONSOLE_PROBE_PATH, "e");
  EXPECT_EQ(run.exit_status, 6);
  // 41 characters: CR LF and the 39 of fixed wording before the address.
  EXPECT_EQ(run.standard_output.substr(0, 41), "\r\nOverflow in module PROBE    at address ");
}

}  // namespace
}  // namespace tally::e2e
