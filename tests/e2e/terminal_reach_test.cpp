// Both programs right in the terminals people use: the keys of st, GNU
// screen and tmux without background-colour erase, the scrollback left
// alone, the cursor's shape given back, and the runs without a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// Where a program is on the PATH, or nothing.
std::string path_of(const char* program) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::string candidate = directories.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A scratch directory of the test's own, removed at the end.
struct ScratchDirectory {
  ScratchDirectory() {
    char name[] = "/tmp/tm-reach-XXXXXX";
    path = ::mkdtemp(name) != nullptr ? name : "";
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// GNU screen with a configuration of the test's own (no start-up message, no
// utmp entry, its own socket directory), running the program in its window.
struct InsideScreen {
  ScratchDirectory scratch;
  SpawnOptions options;
  InsideScreen(const std::string& program, std::vector<std::string> arguments = {}) {
    const std::string sockets = scratch.path + "/sockets";
    ::mkdir(sockets.c_str(), 0700);
    const std::string rc = scratch.path + "/screenrc";
    std::ofstream(rc) << "startup_message off\ndeflogin off\nterm screen\n";
    options.arguments = {"-c", rc, program};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.extra_environment = {"SCREENDIR=" + sockets, "SYSSCREENRC=/dev/null"};
  }
};

// The first cell of the terminal in the terminal's own background, as
// "row r column c", or nothing: libvterm tells the default colour apart from
// an explicit black.
std::string default_background_cell(const PtyTerminal& terminal, int rows, int columns) {
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column)
      if (terminal.cell(row, column).background == -1)
        return "row " + std::to_string(row) + " column " + std::to_string(column) + " (row: \"" +
               terminal.row_text(row, 1, columns) + "\")";
  return {};
}

// The number entry typed as st sends its keys, with keypad-transmit mode off
// (ESC [ P Delete, ESC [ 4 h Insert, ESC [ H Home, ESC [ 4 ~ End) and on (the
// VT220 forms its terminfo entry lists after smkx): 1234, Home, Delete, End,
// Backspace, Left, Insert, 9, Ctrl+Left, 5, Ctrl+Right, 1, Enter is 5931.
TEST(TerminalReach, StsKeysEditTheNumberEntry) {
  const struct {
    const char* mode;
    std::string home, del, end, left, insert, ctrl_left, ctrl_right;
  } modes[] = {
      {"keypad-transmit off", "\x1b[H", "\x1b[P", "\x1b[4~", "\x1b[D", "\x1b[4h", "\x1b[1;5D",
       "\x1b[1;5C"},
      {"keypad-transmit on", "\x1b[1~", "\x1b[3~", "\x1b[4~", "\x1bOD", "\x1b[2~", "\x1b[1;5D",
       "\x1b[1;5C"},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.mode);
    PtyTerminal terminal;
    SpawnOptions options;
    options.extra_environment = {"TERM=st-256color"};
    terminal.spawn(TM4_PATH, options);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
    terminal.settle();
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    terminal.type("i");
    ASSERT_TRUE(terminal.wait_for_text(23, 30, "New Digit:  "));
    // One key at a time, as typed: a key's bytes arrive in one burst.
    for (const std::string& key :
         {std::string("1"), std::string("2"), std::string("3"), std::string("4"), mode.home,
          mode.del, mode.end, std::string("\x7f"), mode.left, mode.insert, std::string("9"),
          mode.ctrl_left, std::string("5"), mode.ctrl_right, std::string("1")}) {
      terminal.type(key);
      terminal.pump(60ms);
    }
    terminal.type("\r");
    EXPECT_TRUE(terminal.wait_for_text(23, 30, " 5931 ")) << terminal.row_text(23);
    terminal.type("qy");
    EXPECT_EQ(terminal.wait_exit(), 0);
  }
}

// GNU screen does no background-colour erase (its entry has no bce): every
// cell tm4 shows must still be in tm4's colours, none in the terminal's own.
TEST(TerminalReach, Tm4InsideGnuScreenShowsNoDefaultBackground) {
  const std::string screen_program = path_of("screen");
  ASSERT_NE(screen_program, "") << "GNU screen is not installed (scripts/setup.sh installs it)";
  InsideScreen screen(TM4_PATH);
  PtyTerminal terminal;
  terminal.spawn(screen_program, screen.options);
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin.", 10000ms))
      << terminal.row_text(23);
  terminal.settle(300ms);
  EXPECT_EQ(default_background_cell(terminal, 25, 80), "") << "the title";
  terminal.type(" ");
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
  terminal.settle(300ms);
  EXPECT_EQ(default_background_cell(terminal, 25, 80), "") << "the menu";
  terminal.type("i8\r");
  ASSERT_TRUE(terminal.wait_for_text(23, 30, " 8 "));
  terminal.type("r");
  ASSERT_TRUE(terminal.wait_for_text(10, 5, " 8 ^1:   8 "));
  terminal.settle(300ms);
  EXPECT_EQ(default_background_cell(terminal, 25, 80), "") << "the Roots screen";
  terminal.type("qy");
  EXPECT_EQ(terminal.wait_exit(10000ms), 0);
}

// DECSCUSR, CSI Ps SP q: the cursor's shape set.
bool sets_cursor_shape(const std::string& output) {
  static const std::regex decscusr("\x1b\\[[0-9]* q");
  return std::regex_search(output, decscusr);
}

// raysweep never changes the cursor's shape, so it sends no shape at all: a
// reset to the terminal's default would undo the user's own (urxvt's
// blinking cursor made steady).
TEST(TerminalReach, RaysweepSendsNoCursorShape) {
  PtyTerminal terminal;
  terminal.keep_output();
  SpawnOptions options;
  options.arguments = {"--terminal"};
  terminal.spawn(RAYSWEEP_PATH, options);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.bytes_received() > 2000; }));
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_FALSE(sets_cursor_shape(terminal.output()));
}

// tm4 whose cursor never showed (the title, then Quit) sends no shape
// either; one that showed its line editor's cursor gives the terminal's
// default back at the end, the terminal having told nothing of its own.
TEST(TerminalReach, Tm4GivesTheShapeBackOnlyWhereItChangedIt) {
  for (const bool entry : {false, true}) {
    SCOPED_TRACE(entry ? "with an entry" : "without an entry");
    PtyTerminal terminal;
    terminal.keep_output();
    terminal.spawn(TM4_PATH);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    if (entry) {
      terminal.type("i");
      ASSERT_TRUE(terminal.wait_for_text(23, 30, "New Digit:  "));
      terminal.type("8\r");
      ASSERT_TRUE(terminal.wait_for_text(23, 30, " 8 "));
    }
    terminal.type("qy");
    EXPECT_EQ(terminal.wait_exit(), 0);
    const std::string& output = terminal.output();
    EXPECT_EQ(sets_cursor_shape(output), entry);
    if (entry) {
      const std::size_t last_shape = output.rfind(" q");
      ASSERT_NE(last_shape, std::string::npos);
      EXPECT_EQ(output.substr(last_shape - 3, 5), "\x1b[0 q") << "the default last";
    }
  }
}

// ssh host tm4: no terminal anywhere (standard input and output pipes, no
// controlling terminal) and SSH_CONNECTION or SSH_CLIENT set. Each program
// says so in one line naming ssh -t, and otherwise runs as it does without a
// terminal: tm4 takes its piped keys, raysweep stops with its line and 5.
TEST(TerminalReach, OverSshWithoutATerminalTheProgramsSaySo) {
  const std::vector<std::string> ssh = {"SSH_CONNECTION=192.0.2.1 51000 192.0.2.2 22"};
  const std::vector<std::string> old_ssh = {"SSH_CLIENT=192.0.2.1 51000 22"};
  for (const auto& environment : {ssh, old_ssh}) {
    SCOPED_TRACE(environment.front());
    const HeadlessRun tm4 = run_headless(TM4_PATH, " i8\rrqy", 10000ms, environment);
    EXPECT_EQ(tm4.exit_status, 0);
    EXPECT_NE(tm4.standard_error.find("no terminal"), std::string::npos) << tm4.standard_error;
    EXPECT_NE(tm4.standard_error.find("ssh -t"), std::string::npos) << tm4.standard_error;
    EXPECT_EQ(std::count(tm4.standard_error.begin(), tm4.standard_error.end(), '\n'), 1)
        << "one line: " << tm4.standard_error;

    const HeadlessRun raysweep = run_headless(RAYSWEEP_PATH, "", 10000ms, environment);
    EXPECT_EQ(raysweep.exit_status, 5);
    EXPECT_NE(raysweep.standard_output.find("Illegal function call"), std::string::npos);
    EXPECT_NE(raysweep.standard_error.find("ssh -t"), std::string::npos) << raysweep.standard_error;
    EXPECT_EQ(std::count(raysweep.standard_error.begin(), raysweep.standard_error.end(), '\n'), 1)
        << "one line: " << raysweep.standard_error;
  }
}

// The same runs outside ssh write nothing to standard error.
TEST(TerminalReach, PipedRunsOutsideSshWriteNoErrors) {
  const HeadlessRun tm4 = run_headless(TM4_PATH, " i8\rrqy");
  EXPECT_EQ(tm4.exit_status, 0);
  EXPECT_EQ(tm4.standard_error, "");
  const HeadlessRun raysweep = run_headless(RAYSWEEP_PATH, "");
  EXPECT_EQ(raysweep.exit_status, 5);
  EXPECT_EQ(raysweep.standard_error, "");
}

// A terminal that cannot place the cursor (TERM=dumb, an editor's shell
// buffer) gets one line saying so, no escape sequence, and status 3.
TEST(TerminalReach, ATerminalWithoutCursorAddressingIsRefused) {
  const struct {
    const char* program;
    std::vector<std::string> arguments;
  } runs[] = {{TM4_PATH, {}}, {RAYSWEEP_PATH, {"--terminal"}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.program);
    PtyTerminal terminal;
    terminal.keep_output();
    SpawnOptions options;
    options.arguments = run.arguments;
    options.extra_environment = {"TERM=dumb"};
    terminal.spawn(run.program, options);
    EXPECT_EQ(terminal.wait_exit(), 3);
    terminal.pump(100ms);
    const std::string& output = terminal.output();
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_NE(output.find("cannot place the cursor"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  }
  // Keys from a pipe and no terminal at all: tm4 runs as it always has.
  const HeadlessRun piped = run_headless(TM4_PATH, " i8\rrqy", 10000ms, {"TERM=dumb"});
  EXPECT_EQ(piped.exit_status, 0);
  EXPECT_EQ(piped.standard_error, "");
}

}  // namespace
}  // namespace tally::e2e
