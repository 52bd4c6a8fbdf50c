// tm4 against faults in its surroundings: the terminal going away, nobody
// reading it, storms of resizes, pastes and odd input, standard descriptors
// closed or full. Each has a clear outcome: an end in order (or by the
// signal that came) with the terminal given back, or the session going on
// with the screen the keys call for; never a crash, a hang or a spin.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/tool_session.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

const std::string title_wait = "Press SpaceBar to begin.";
const std::string hit_any_key = "Hit any key to return to system";

struct Tm4Faults : ::testing::Test {
  PtyTerminal terminal;
  termios before{};
  std::vector<std::string> typed;  // the keys typed so far, for the in-memory twin

  void start(const SpawnOptions& options = {}) {
    before = terminal.settings();
    terminal.spawn(TM4_PATH, options);
  }
  void start_menu(const SpawnOptions& options = {}) {
    start(options);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, title_wait)) << terminal.row_text(23);
    terminal.settle();
    keys(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    terminal.settle();
  }
  void keys(const std::string& bytes) {
    typed.push_back(bytes);
    terminal.type(bytes);
    terminal.settle(200ms);
  }
  // The terminal shows what the same keys give on the in-memory console.
  void expect_screen_of_the_keys() {
    const MemorySession twin = run_in_memory(typed);
    const ShownScreen expected = expected_screen(twin.screen);
    EXPECT_TRUE(terminal.wait_until([&] { return difference(expected, shown_screen(terminal)).empty(); }))
        << difference(expected, shown_screen(terminal));
  }
  void expect_terminal_given_back() {
    EXPECT_TRUE(same_settings(terminal.settings(), before)) << "settings";
    EXPECT_TRUE(terminal.cursor_visible()) << "cursor";
    EXPECT_TRUE(line_wrap_on(terminal)) << "line wrap";
  }
};

// --- The terminal goes away -------------------------------------------------

// Closing the terminal under the program hangs it up: SIGHUP ends it at
// once; with SIGHUP ignored (nohup) its input ends, which ends each wait in
// order: the menu's (an orderly end), the entry's (input past end) and
// the wait after a stop (that stop's status).
TEST(Tm4TerminalGoesAway, EndsWhereverItWaits) {
  const struct {
    const char* where;
    std::string keys;
    int wait_row;
    int wait_column;
    std::string wait_text;
    int status_when_hangup_ignored;
  } moments[] = {
      {"the idle menu", "", 3, 61, " [*]      ", 0},
      {"an entry", "i12", 23, 30, "New Digit:  12", input_past_end},
      {"Hit any key after a stop", "i1E39\r", 25, 1, hit_any_key, overflow},
  };
  for (const auto& moment : moments) {
    for (const bool hangup_ignored : {false, true}) {
      SCOPED_TRACE(std::string(moment.where) + (hangup_ignored ? ", SIGHUP ignored" : ""));
      PtyTerminal terminal;
      SpawnOptions options;
      if (hangup_ignored) options.ignored_signals = {SIGHUP};
      terminal.spawn(TM4_PATH, options);
      ASSERT_TRUE(terminal.wait_for_text(23, 28, title_wait));
      terminal.settle();
      terminal.type(" ");
      ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
      terminal.type(moment.keys);
      ASSERT_TRUE(terminal.wait_for_text(moment.wait_row, moment.wait_column, moment.wait_text))
          << terminal.row_text(moment.wait_row);
      terminal.settle();
      terminal.close_terminal();
      EXPECT_EQ(terminal.wait_exit_unread(5000ms),
                hangup_ignored ? moment.status_when_hangup_ignored : 128 + SIGHUP);
    }
  }
}

// --- Nobody reads the terminal ----------------------------------------------

// Types keys that redraw the work area each time (Algebra, Bases, ...)
// without reading the terminal, until the program has filled the terminal
// and is held up writing to it: then it takes no more keys for a second.
// Returns what was typed.
std::string fill_the_terminal(PtyTerminal& terminal) {
  std::string typed;
  std::string chunk;
  for (int i = 0; i < 128; ++i) chunk += "ab";
  auto refused_since = std::chrono::steady_clock::now();
  const auto limit = refused_since + 60s;
  while (std::chrono::steady_clock::now() < limit) {
    const std::size_t taken = terminal.type_unread(chunk);
    typed += chunk.substr(0, taken);
    if (taken > 0) refused_since = std::chrono::steady_clock::now();
    else if (std::chrono::steady_clock::now() - refused_since > 1s) return typed;
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "the program never stopped taking keys";
  return typed;
}

TEST_F(Tm4Faults, NobodyReadingForSecondsLosesNothingAndDoesNotSpin) {
  start_menu();
  keys("i-7.25\r");
  typed.push_back(fill_the_terminal(terminal));
  const long ticks_before = terminal.cpu_ticks();
  const auto stall_start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  const long ticks = terminal.cpu_ticks() - ticks_before;
  const auto stall = std::chrono::steady_clock::now() - stall_start;
  const auto stall_ticks =
      std::chrono::duration_cast<std::chrono::milliseconds>(stall).count() * ::sysconf(_SC_CLK_TCK) / 1000;
  EXPECT_LT(ticks, stall_ticks / 4) << "the program used the processor while it could not write";
  terminal.settle();
  expect_screen_of_the_keys();
  keys("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
  expect_terminal_given_back();
}

TEST_F(Tm4Faults, SigtermWhileNobodyReadsEndsAtOnceAndGivesTheTerminalBack) {
  for (const int signal_number : {SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    PtyTerminal fresh;
    const termios original = fresh.settings();
    fresh.spawn(TM4_PATH);
    ASSERT_TRUE(fresh.wait_for_text(23, 28, title_wait));
    fresh.settle();
    fresh.type(" ");
    ASSERT_TRUE(fresh.wait_for_text(3, 61, " [*]      "));
    fresh.settle();
    fill_the_terminal(fresh);
    ::kill(fresh.child_pid(), signal_number);
    EXPECT_EQ(fresh.wait_exit_unread(5000ms), 128 + signal_number) << "it outlived the signal";
    fresh.settle();
    EXPECT_TRUE(same_settings(fresh.settings(), original)) << "settings";
    EXPECT_TRUE(fresh.cursor_visible()) << "cursor";
    EXPECT_TRUE(line_wrap_on(fresh)) << "line wrap";
  }
}

// --- Resizes ------------------------------------------------------------------

TEST_F(Tm4Faults, AStormOfResizesEndsOnTheScreenOfTheKeys) {
  start_menu();
  keys("i12\rr");
  const struct {
    int rows;
    int columns;
  } sizes[] = {{20, 70}, {30, 100}, {25, 79}, {24, 80}, {50, 132}, {25, 80}, {10, 40}, {26, 81}};
  for (int round = 0; round < 300; ++round) {
    const auto& size = sizes[round % std::size(sizes)];
    terminal.resize(size.rows, size.columns);
    if (round % 10 == 0) terminal.pump(5ms);
  }
  terminal.resize(25, 80);
  terminal.settle();
  keys("b");
  expect_screen_of_the_keys();
  keys("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
  expect_terminal_given_back();
}

TEST_F(Tm4Faults, AResizeInTheMiddleOfAnEntry) {
  start_menu();
  keys("i12");
  terminal.resize(20, 70);
  terminal.settle();
  terminal.resize(30, 100);
  terminal.settle();
  terminal.resize(25, 80);
  terminal.settle();
  keys("3\r");
  EXPECT_TRUE(terminal.wait_for_text(23, 30, " 123 ")) << terminal.row_text(23);
  expect_screen_of_the_keys();
}

// --- Input --------------------------------------------------------------------

// The line holds at most 255 characters. The editor puts typed characters
// in 16 at a time and drops a whole group that would not fit, so how
// close the line comes to 255 depends on how the paste arrived: within
// one group of it.
TEST_F(Tm4Faults, APasteOfTenThousandCharactersIntoTheEntry) {
  start_menu();
  keys("i");
  terminal.type(std::string(10000, '7'));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.bells() > 0; })) << "a full line rings";
  terminal.settle(500ms);
  int shown = 0;
  for (int row = 1; row <= 25; ++row)
    for (const char glyph : terminal.row_text(row)) shown += glyph == '7';
  EXPECT_LE(shown, 255);
  EXPECT_GE(shown, 255 - 15);
  EXPECT_TRUE(terminal.cursor_visible()) << "the entry still waits";
  keys("\x1b");  // Escape clears the line
  keys("5\r");
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.row_text(23, 30, 32) == " 5 "; }))
      << terminal.row_text(23);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(terminal.row_text(row).find('7'), std::string::npos) << "row " << row;
  keys("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST_F(Tm4Faults, CharactersWithAndWithoutACodePage437Code) {
  start_menu();
  keys("i");
  keys("\xc3\xa9");  // é has code 130: typed
  EXPECT_EQ(terminal.row_text(23, 42, 42), "é");
  keys("\xe2\x82\xac");  // € has no code: nothing
  EXPECT_EQ(terminal.row_text(23, 42, 43), "é ");
  keys("\x1b");
  // Glyphs below code 32 are no control keys: ♥ (3) no break, § (21) no
  // clearing, ♪ (13) no Enter.
  keys("1\xe2\x99\xa5" "2\xc2\xa7" "3\xe2\x99\xaa");
  EXPECT_EQ(terminal.row_text(23, 30, 45), "New Digit:  123 ");
  keys("\r");
  EXPECT_TRUE(terminal.wait_for_text(23, 30, " 123 ")) << terminal.row_text(23);
  expect_screen_of_the_keys();
}

TEST_F(Tm4Faults, InvalidUtf8AndOverlongSequencesAreDropped) {
  start_menu();
  keys("i4");
  keys("\xff\xfe");                                // bytes UTF-8 never uses
  keys("\xc0\xb5");                                // an overlong "5"
  keys("\xed\xa0\x80");                            // a surrogate
  keys("\x1b[" + std::string(100, '1') + "D");     // an overlong left arrow
  keys("\x1b[" + std::string(300, ';') + "~");     // overlong parameters
  keys("2\r");
  EXPECT_TRUE(terminal.wait_for_text(23, 30, " 42 ")) << terminal.row_text(23);
  expect_screen_of_the_keys();
}

// A terminal left in mouse mode by another program reports clicks as
// ESC [ M and three bytes; here the bytes spell a space, "a" and "q",
// which as keys would run the item, Algebra and the quit prompt.
TEST_F(Tm4Faults, MouseReportsAreNoKeys) {
  start_menu();
  keys("r");
  const ShownScreen roots = shown_screen(terminal);
  keys("\x1b[M aq\x1b[M#aq");
  EXPECT_EQ(difference(roots, shown_screen(terminal)), "");
  keys("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// A space typed before the program takes the terminal is kept: it ends the
// title's wait when its turn comes.
TEST_F(Tm4Faults, KeysTypedBeforeTheStartAreKept) {
  terminal.type(" ");
  start();
  EXPECT_TRUE(terminal.wait_for_text(3, 61, " [*]      ", 10000ms)) << "the typed-ahead space was lost";
}

// --- Standard descriptors -------------------------------------------------------

// With standard input closed the program reads it as empty and ends in
// order, as with an empty pipe.
TEST_F(Tm4Faults, StandardInputClosedEndsInOrder) {
  SpawnOptions options;
  options.close_stdin = true;
  start(options);
  EXPECT_EQ(terminal.wait_exit(10000ms), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_TRUE(terminal.cursor_visible());
}

// nohup tm4 at a terminal: standard input /dev/null opened for writing
// only, standard output a file (nohup.out), SIGHUP ignored, the terminal
// still there. The keys come from the terminal, as without nohup.
TEST_F(Tm4Faults, UnderNohupTheKeysComeFromTheTerminal) {
  std::string written = ::testing::TempDir() + "tm4_nohup_XXXXXX";
  const int output = ::mkstemp(written.data());
  ASSERT_GE(output, 0);
  SpawnOptions options;
  options.stdin_write_only = true;
  options.stdout_fd = output;
  options.ignored_signals = {SIGHUP};
  start_menu(options);
  ::close(output);
  keys("i12\r");
  ASSERT_TRUE(terminal.wait_for_text(23, 30, " 12 ")) << terminal.row_text(23);
  keys("q");
  ASSERT_TRUE(terminal.wait_for_text(23, 30, " End Program (Y/N)?"));
  keys("y");
  EXPECT_EQ(terminal.wait_exit(), 0);
  expect_terminal_given_back();
  std::remove(written.c_str());
}

// nohup raysweep in a terminal: its keys come from the terminal too, and
// the space bar ends it, where before it ended at once.
TEST(RaysweepUnderNohup, TheSpaceBarFromTheTerminalEndsIt) {
  PtyTerminal terminal;
  SpawnOptions options;
  options.arguments = {"--terminal"};
  options.stdin_write_only = true;
  options.ignored_signals = {SIGHUP};
  terminal.spawn(RAYSWEEP_PATH, options);
  EXPECT_FALSE(terminal.wait_exit(1500ms).has_value()) << "raysweep ended before any key";
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// Standard input that cannot be read and no terminal to read instead: one
// line says so, and the status is not an orderly end's.
TEST(Tm4UnreadableInput, WithNoTerminalSaysSoAndFails) {
  ChildProcess tm4({"/bin/sh", "-c", "exec \"$0\" 0>/dev/null", TM4_PATH},
                   display_environment({}, {"SSH_CONNECTION", "SSH_CLIENT"}));
  ASSERT_TRUE(tm4.started());
  EXPECT_EQ(tm4.wait_exit(10000ms), 4);
  EXPECT_NE(tm4.standard_error().find("tm4: standard input cannot be read"), std::string::npos)
      << tm4.standard_error();
  EXPECT_EQ(tm4.standard_output(), "");
}

// Standard output closed, full, or a pipe nobody reads when the error line
// must go there: the line is lost, the stop ends with its own status at
// once (standard output is not the console, so there is no wait), and
// nothing of the line lands on the terminal.
TEST(Tm4StopLineNowhere, EndsWithTheErrorsStatus) {
  const struct {
    const char* name;
    bool close_stdout;
    const char* path;  // opened as standard output
    bool pipe_without_reader;
  } outputs[] = {
      {">&-", true, nullptr, false},
      {">/dev/full", false, "/dev/full", false},
      {"| true", false, nullptr, true},
  };
  for (const auto& output : outputs) {
    SCOPED_TRACE(output.name);
    PtyTerminal terminal;
    const termios original = terminal.settings();
    SpawnOptions options;
    options.close_stdout = output.close_stdout;
    int given = -1;
    if (output.path != nullptr) given = ::open(output.path, O_WRONLY | O_CLOEXEC);
    if (output.pipe_without_reader) {
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      ::close(ends[0]);
      given = ends[1];
    }
    options.stdout_fd = given;
    terminal.spawn(TM4_PATH, options);
    if (given >= 0) ::close(given);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, title_wait));
    terminal.settle();
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    terminal.settle();
    terminal.type("i1E39\r");
    EXPECT_EQ(terminal.wait_exit(), overflow);
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(terminal.row_text(row).find("Overflow"), std::string::npos) << "row " << row;
    EXPECT_TRUE(same_settings(terminal.settings(), original));
    EXPECT_TRUE(terminal.cursor_visible());
  }
}

}  // namespace
}  // namespace tally::e2e
