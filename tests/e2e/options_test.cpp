// The command line of the real programs: --help and --version answer on
// standard output and end with status 0, anything else is one line on
// standard error and status 2, and answering never takes the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

struct OptionRun {
  std::optional<int> exit_status;  // nothing: still running at the deadline (killed)
  std::string standard_output;
  std::string standard_error;
};

// Runs the program as CI does: no terminal, standard input /dev/null, no
// display; standard output and standard error captured apart, or standard
// output sent to the file named.
OptionRun run_program_with(const std::string& program, const std::vector<std::string>& arguments,
                           const char* output_file = nullptr) {
  std::vector<std::string> command{program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ChildProcess child(command, display_environment({}),
                     {.stdin_path = "/dev/null", .stdout_path = output_file});
  OptionRun result;
  result.exit_status = child.wait_exit(10s);
  result.standard_output = child.standard_output();
  result.standard_error = child.standard_error();
  return result;
}

int count_lines(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

TEST(Options, HelpAndVersionAnswerOnStandardOutputWithStatusZero) {
  const struct {
    std::string program;
    std::string option;
    std::string starts_with;
    std::vector<std::string> phrases;
  } cases[] = {
      {TM4_PATH, "--help", "Usage: tm4", {"--version", "Keys", "80 x 25", "Exit status"}},
      {TM4_PATH, "--version", "tm4 (Tallymancer) 4.00\n", {"License MIT"}},
      {RAYSWEEP_PATH, "--help", "Usage: raysweep", {"--terminal", "--version", "space bar", "Exit status"}},
      {RAYSWEEP_PATH, "--version", "raysweep (Tallymancer) ", {"License MIT"}},
  };
  for (const auto& c : cases) {
    const OptionRun result = run_program_with(c.program, {c.option});
    ASSERT_TRUE(result.exit_status.has_value()) << c.program << " " << c.option << " did not end";
    EXPECT_EQ(*result.exit_status, 0) << c.program << " " << c.option;
    EXPECT_EQ(result.standard_output.rfind(c.starts_with, 0), 0u) << result.standard_output;
    for (const std::string& phrase : c.phrases)
      EXPECT_NE(result.standard_output.find(phrase), std::string::npos)
          << c.program << " " << c.option << " lacks " << phrase;
    EXPECT_EQ(result.standard_error, "") << c.program << " " << c.option;
    // Plain text only: no escape sequence of the screen, no stop line.
    EXPECT_EQ(result.standard_output.find('\x1b'), std::string::npos);
    EXPECT_EQ(result.standard_output.find('\r'), std::string::npos);
  }
}

TEST(Options, AnythingElseIsOneLineOnStandardErrorAndStatusTwo) {
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {TM4_PATH, {"--bogus"}, "tm4: unknown option '--bogus'; try 'tm4 --help'\n"},
      {TM4_PATH, {"--terminal"}, "tm4: unknown option '--terminal'; try 'tm4 --help'\n"},
      {TM4_PATH, {"8"}, "tm4: unexpected argument '8'; try 'tm4 --help'\n"},
      {RAYSWEEP_PATH, {"-x"}, "raysweep: unknown option '-x'; try 'raysweep --help'\n"},
      {RAYSWEEP_PATH, {"--terminal", "fast"},
       "raysweep: unexpected argument 'fast'; try 'raysweep --help'\n"},
      // What was typed comes back with its control bytes as escapes: no
      // clear screen, no window title set on the terminal it lands on.
      {TM4_PATH, {"--\x1b[2J\x1b]0;pwned\a"},
       "tm4: unknown option '--\\033[2J\\033]0;pwned\\a'; try 'tm4 --help'\n"},
      {TM4_PATH, {"--", "--help"}, "tm4: unexpected argument '--help'; try 'tm4 --help'\n"},
  };
  for (const auto& c : cases) {
    const OptionRun result = run_program_with(c.program, c.arguments);
    ASSERT_TRUE(result.exit_status.has_value()) << c.error;
    EXPECT_EQ(*result.exit_status, 2) << c.error;
    EXPECT_EQ(result.standard_error, c.error);
    EXPECT_EQ(count_lines(result.standard_error), 1);
    EXPECT_EQ(result.standard_output, "") << c.error;
  }
}

TEST(Options, HelpOnATerminalIsPlainTextAndLeavesTheTerminalAlone) {
  const struct {
    std::string program;
    std::string last_line;
  } cases[] = {{TM4_PATH, "See tm4(1)."}, {RAYSWEEP_PATH, "See raysweep(6)."}};
  for (const auto& [program, last_line] : cases) {
    PtyTerminal terminal;
    const termios before = terminal.settings();
    SpawnOptions options;
    options.arguments = {"--help"};
    terminal.spawn(program, options);
    const std::optional<int> status = terminal.wait_exit(10000ms);
    ASSERT_TRUE(status.has_value()) << program;
    EXPECT_EQ(*status, 0) << program;
    terminal.pump();
    // The help is written like any text (scrolling the terminal when it is
    // long): its last line stands just above the cursor, which is back in
    // column 1; nothing was cleared and the settings are as they were.
    EXPECT_EQ(terminal.cursor_column(), 1) << program;
    ASSERT_GT(terminal.cursor_row(), 1) << program;
    EXPECT_EQ(terminal.row_text(terminal.cursor_row() - 1, 1, static_cast<int>(last_line.size())),
              last_line)
        << program;
    EXPECT_TRUE(terminal.cursor_visible()) << program;
    EXPECT_TRUE(same_settings(before, terminal.settings())) << program;
  }
}

// GNU tools report a failed write of --help or --version and exit 1, so
// that "tm4 --help >/dev/full" is not taken for success.
TEST(Options, AWriteErrorOnHelpOrVersionExitsOneWithAMessage) {
  for (const std::string program : {TM4_PATH, RAYSWEEP_PATH}) {
    for (const std::string option : {"--help", "--version"}) {
      const OptionRun result = run_program_with(program, {option}, "/dev/full");
      ASSERT_TRUE(result.exit_status.has_value()) << program << " " << option << " did not end";
      EXPECT_EQ(*result.exit_status, 1) << program << " " << option;
      EXPECT_NE(result.standard_error.find(": write error: No space left on device\n"),
                std::string::npos)
          << program << " " << option << ": " << result.standard_error;
      EXPECT_EQ(count_lines(result.standard_error), 1) << result.standard_error;
    }
  }
}

// "--" ends the options; with nothing after it the programs start as with
// no argument at all.
TEST(Options, DoubleDashAloneStartsTheProgram) {
  // tm4's keys come from /dev/null here: their end is an orderly end.
  const OptionRun tm4 = run_program_with(TM4_PATH, {"--"});
  ASSERT_TRUE(tm4.exit_status.has_value());
  EXPECT_EQ(*tm4.exit_status, 0);
  EXPECT_EQ(tm4.standard_error, "");
  const OptionRun raysweep = run_program_with(RAYSWEEP_PATH, {"--"});
  ASSERT_TRUE(raysweep.exit_status.has_value());
  EXPECT_EQ(*raysweep.exit_status, 5);
  EXPECT_NE(raysweep.standard_output.find("Illegal function call"), std::string::npos)
      << raysweep.standard_output;
}

// With no argument the programs start as they always have: here without a
// terminal, tm4 reads its keys from standard input and raysweep, with no
// screen to draw on, stops with "Illegal function call".
TEST(Options, NoArgumentStartsTheProgram) {
  const HeadlessRun tm4 = run_headless(TM4_PATH, " qy");
  ASSERT_TRUE(tm4.exit_status.has_value());
  EXPECT_EQ(*tm4.exit_status, 0);
  const OptionRun raysweep = run_program_with(RAYSWEEP_PATH, {});
  ASSERT_TRUE(raysweep.exit_status.has_value());
  EXPECT_EQ(*raysweep.exit_status, 5);
  EXPECT_NE(raysweep.standard_output.find("Illegal function call"), std::string::npos)
      << raysweep.standard_output;
}

}  // namespace
}  // namespace tally::e2e
