// A terminal at the far end of a slow link, whose answers to the programs'
// queries (the cursor shape's DECRQSS, raysweep's picture queries, DA1)
// arrive long after they were asked: the answers are still taken where
// they come in time, one that comes late is never keys, and however the
// program ends (its own end, a signal in the first round trip), the answers
// still due are read before the terminal goes back, so that the shell shows
// and reads none of them.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/graphics_decoders.h"
#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view device_attributes_request = "\x1b[c";
constexpr std::string_view cursor_shape_request = "\x1bP$q q\x1b\\";

// A terminal that knows DECRQSS and tells a steady block (2), and says it
// is a VT220 with colours (62;22), as xterm does.
std::string answer_as_xterm(std::string_view output) {
  std::string reply;
  if (output.find(cursor_shape_request) != std::string_view::npos) reply += "\x1bP1$r2 q\x1b\\";
  if (output.find(device_attributes_request) != std::string_view::npos) reply += "\x1b[?62;22c";
  return reply;
}

bool asked(const PtyTerminal& terminal) {
  return terminal.output().find(device_attributes_request) != std::string::npos;
}

std::vector<std::string> screen_rows(const PtyTerminal& terminal) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(terminal.row_text(row));
  return rows;
}

// What the shell meets once the program has ended and the far terminal's
// answers have all come: what its line discipline echoed (with ECHOCTL an
// ESC shows as ^[) and what is left for it to read.
struct LeftForTheShell {
  std::string echoed;
  std::string unread;
};

LeftForTheShell after_the_end(PtyTerminal& terminal, std::size_t output_at_end) {
  terminal.deliver_delayed_answers();
  terminal.pump(200ms);
  LeftForTheShell left;
  left.echoed = terminal.output().substr(output_at_end);
  // A shell reads its line without waiting for its end.
  termios non_canonical = terminal.settings();
  non_canonical.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  terminal.set_settings(non_canonical);
  left.unread = terminal.unread_input();
  return left;
}

// With a round trip of 3 s, beyond the answer window: keys typed ahead
// (the title's space bar, then a key the menu does nothing with after the
// window's end), then the answers, which change nothing on the menu (the
// DECRQSS answer's " q" would open Algebra and then the quit prompt).
TEST(FarLink, Tm4TakesNoLateAnswerAsKeys) {
  PtyTerminal terminal;
  terminal.answer_queries_with(answer_as_xterm);
  terminal.delay_answers(3000ms);
  terminal.keep_output();
  terminal.spawn(TM4_PATH);
  ASSERT_TRUE(terminal.wait_until([&] { return asked(terminal); }));
  const auto asked_at = std::chrono::steady_clock::now();
  terminal.type(" ");
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      ")) << terminal.row_text(3);
  while (std::chrono::steady_clock::now() < asked_at + 2300ms) terminal.pump(20ms);
  terminal.type("z");
  terminal.settle();
  const std::vector<std::string> menu = screen_rows(terminal);
  terminal.deliver_delayed_answers();
  terminal.settle(300ms);
  EXPECT_EQ(screen_rows(terminal), menu) << "the late answers acted as keys";
  terminal.type("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// Every way out while the answers are still on their way (a round trip of
// 600 ms): none is echoed on the shell's screen or left in its input, and
// the status is the way's own.
TEST(FarLink, AnswersInFlightAtTheEndAreNeitherEchoedNorLeftForTheShell) {
  enum class Program { tm4, raysweep };
  const struct {
    const char* what;
    Program program;
    bool keys_from_terminal;
    int signal_number;  // 0: the program's own end, on the keys
    std::string keys;
    int status;
  } ways[] = {
      {"tm4, SIGTERM", Program::tm4, true, SIGTERM, "", 128 + SIGTERM},
      {"tm4, SIGINT", Program::tm4, true, SIGINT, "", 128 + SIGINT},
      {"tm4, SIGQUIT", Program::tm4, true, SIGQUIT, "", 128 + SIGQUIT},
      {"tm4, Quit typed ahead", Program::tm4, true, 0, " qy", 0},
      {"raysweep, the space bar typed ahead", Program::raysweep, true, 0, " ", 0},
      {"raysweep --terminal, keys from an empty pipe", Program::raysweep, false, 0, "", 0},
      {"raysweep --terminal, keys from a pipe, SIGTERM", Program::raysweep, false, SIGTERM, "",
       128 + SIGTERM},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    PtyTerminal terminal;
    if (way.program == Program::tm4) {
      terminal.answer_queries_with(answer_as_xterm);
    } else {
      terminal.answer_queries_with(
          [](std::string_view output) { return answer_queries_as(GraphicsProtocol::sixel, output); });
    }
    terminal.delay_answers(600ms);
    terminal.keep_output();
    const termios before = terminal.settings();
    SpawnOptions options;
    if (way.program == Program::raysweep) options.arguments = {"--terminal"};
    if (!way.keys_from_terminal) {
      options.stdin_from_terminal = false;
      // The pipe stays open when the way out is a signal.
      options.close_stdin_pipe = way.signal_number == 0;
    }
    terminal.spawn(way.program == Program::tm4 ? TM4_PATH : RAYSWEEP_PATH, options);
    ASSERT_TRUE(terminal.wait_until([&] { return asked(terminal); }));
    terminal.pump(100ms);
    if (!way.keys.empty()) terminal.type(way.keys);
    if (way.signal_number != 0) ::kill(terminal.child_pid(), way.signal_number);
    EXPECT_EQ(terminal.wait_exit(5s), way.status);
    EXPECT_TRUE(same_settings(terminal.settings(), before)) << "the settings given back";
    const LeftForTheShell left = after_the_end(terminal, terminal.output().size());
    EXPECT_EQ(left.echoed.find("^["), std::string::npos) << "echoed: " << left.echoed;
    EXPECT_EQ(left.unread, "") << "left for the shell";
  }
}

// Over a link with a round trip of 600 ms, raysweep still finds a sixel or
// kitty terminal and draws its picture with it, not in cells.
TEST(FarLink, RaysweepKeepsItsPictureWay) {
  const struct {
    GraphicsProtocol protocol;
    const char* drawn;  // what only that way's picture sends
  } ways[] = {
      {GraphicsProtocol::kitty, "\x1b_Ga=T"},
      {GraphicsProtocol::sixel, "q\"1;1;"},
  };
  for (const auto& way : ways) {
    PtyTerminal terminal(25, 80, 640, 400);
    const GraphicsProtocol protocol = way.protocol;
    terminal.answer_queries_with(
        [protocol](std::string_view output) { return answer_queries_as(protocol, output); });
    terminal.delay_answers(600ms);
    terminal.keep_output();
    SpawnOptions options;
    options.arguments = {"--terminal"};
    terminal.spawn(RAYSWEEP_PATH, options);
    EXPECT_TRUE(terminal.wait_until(
        [&] { return terminal.output().find(way.drawn) != std::string::npos; }, 5000ms))
        << way.drawn;
    terminal.type(" ");
    EXPECT_EQ(terminal.wait_exit(5s), 0);
  }
}

// Suspended (Ctrl+Z from the shell, here SIGTSTP) in the first round trip:
// the suspend reads the answers still due before it gives the terminal
// back, and keys typed meanwhile are the program's, read once it goes on,
// not dropped with the answers; as a job of a shell and as the session's
// leader alike.
TEST(FarLink, KeysTypedWhileASuspendWaitsForTheAnswersAreKept) {
  for (const bool as_job : {false, true}) {
    PtyTerminal terminal;
    terminal.answer_queries_with(answer_as_xterm);
    terminal.delay_answers(1000ms);
    terminal.keep_output();
    SpawnOptions options;
    options.as_job = as_job;
    terminal.spawn(CONSOLE_PROBE_PATH, options);
    ASSERT_TRUE(terminal.wait_until([&] { return asked(terminal); }));
    ASSERT_TRUE(terminal.wait_for_text(25, 71, "last cells"));
    const termios raw = terminal.settings();
    ::kill(terminal.child_pid(), SIGTSTP);
    terminal.pump(100ms);
    // Still reading the answers: the terminal is still the program's.
    ASSERT_FALSE(terminal.program_stopped()) << (as_job ? "as a job" : "as a session leader");
    // A character and an arrow, whose sequence is no answer.
    terminal.type("x\x1b[A");
    // A job stops once the answers are in; a session leader's stop is
    // discarded (its group is orphaned) and it goes on by itself.
    if (as_job)
      EXPECT_TRUE(terminal.wait_until([&] { return terminal.program_stopped(); }, 5000ms));
    else
      terminal.pump(1500ms);
    ::kill(terminal.child_pid(), SIGCONT);
    EXPECT_TRUE(terminal.wait_until([&] { return same_settings(terminal.settings(), raw); }));
    EXPECT_TRUE(terminal.wait_for_text(10, 1, "key 2: 00 48"))
        << (as_job ? "as a job" : "as a session leader") << ": row 10 shows " << terminal.row_text(10);
    terminal.type("q");
    EXPECT_EQ(terminal.wait_exit(), 0);
  }
}

}  // namespace
}  // namespace tally::e2e
