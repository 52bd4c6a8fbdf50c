// Hostile and unlucky terminal input, end to end on a pseudo-terminal: keys
// that look like the start of an answer, answers cut off, too long or late,
// and a paste behind tm4's size notice. The space bar always ends raysweep,
// no answer is echoed or left for the shell, and memory stays bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/types.h>
#include <string>
#include <thread>

#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view device_attributes_request = "\x1b[c";
constexpr std::string_view device_attributes_answer = "\x1b[?62;4;22c";

bool asked_for_device_attributes(const PtyTerminal& terminal) {
  return terminal.output().find(device_attributes_request) != std::string::npos;
}

// The most memory the process has had resident, in kilobytes.
long peak_resident_kilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

enum class Answers { by_the_terminal, none };

// raysweep drawing in the terminal, its queries answered by the emulator
// itself or by nobody; the terminal's output kept.
void start_raysweep(PtyTerminal& terminal, Answers answers) {
  if (answers == Answers::none) terminal.answer_queries_with([](std::string_view) { return ""; });
  terminal.keep_output();
  terminal.spawn(RAYSWEEP_PATH);
  ASSERT_TRUE(terminal.wait_until([&] { return asked_for_device_attributes(terminal); }));
}

TEST(HostileInput, TheSpaceBarEndsRaysweepAfterKeysThatStartAString) {
  const struct {
    const char* what;
    const char* typed;
  } keys[] = {
      {"Alt+Shift+P", "\x1bP"},
      {"Alt+_", "\x1b_"},
      {"Alt+]", "\x1b]"},
      {"a cut-off kitty answer", "\x1b_Gi=31;O"},
  };
  for (const Answers answers : {Answers::by_the_terminal, Answers::none}) {
    for (const auto& key : keys) {
      const std::string name = std::string(key.what) +
                               (answers == Answers::none ? ", queries unanswered" : "");
      PtyTerminal terminal;
      start_raysweep(terminal, answers);
      terminal.pump(200ms);
      terminal.type(key.typed);
      terminal.pump(100ms);
      terminal.type(" ");
      // Unanswered, the queries hold the start for their window (2 s, for a
      // far link); the space bar typed meanwhile acts after it.
      EXPECT_EQ(terminal.wait_exit(answers == Answers::none ? 5s : 2s), 0)
          << name << ": the space bar was not seen";
    }
  }
}

TEST(HostileInput, ATooLongAnswerIsDroppedWholeNeverKeys) {
  PtyTerminal terminal;
  // The queries answered by a 200 KB DCS with spaces inside, then the DA1
  // answer that closes the batch.
  terminal.answer_queries_with([](std::string_view output) {
    if (output.find(device_attributes_request) == std::string_view::npos) return std::string();
    return "\x1bP" + std::string(200 * 1024, ' ') + "\x1b\\" + std::string(device_attributes_answer);
  });
  terminal.keep_output();
  terminal.spawn(RAYSWEEP_PATH);
  ASSERT_TRUE(terminal.wait_until([&] { return asked_for_device_attributes(terminal); }));
  EXPECT_FALSE(terminal.wait_exit(700ms).has_value()) << "a space inside the answer was a key";
  const auto typed = std::chrono::steady_clock::now();
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(2s), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - typed, 1s) << "the space bar waited";
}

TEST(HostileInput, ALateAnswerWithKeysFromAPipeIsNeitherEchoedNorLeftForTheShell) {
  PtyTerminal terminal;
  terminal.answer_queries_with([](std::string_view) { return ""; });
  terminal.keep_output();
  const termios before = terminal.settings();
  terminal.spawn(RAYSWEEP_PATH, keys_from_an_open_pipe());
  ASSERT_TRUE(terminal.wait_until([&] { return asked_for_device_attributes(terminal); }));
  // An ordinary ssh round trip later than the query's wait.
  std::this_thread::sleep_for(150ms);
  const std::size_t output_before_answer = terminal.output().size();
  terminal.type_unread(std::string(device_attributes_answer));
  terminal.pump(300ms);
  const std::string after_answer = terminal.output().substr(output_before_answer);
  EXPECT_EQ(after_answer.find("62;4;22c"), std::string::npos) << "the answer was echoed";
  // What the user types at the terminal is theirs.
  terminal.type_unread("typed for the shell\n");
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(5s), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_EQ(terminal.unread_input(), "typed for the shell\n")
      << "the answer was left for the shell, or the user's keys taken";
}

TEST(HostileInput, AnAnswerStillDueAtTheEndIsReadAndDropped) {
  PtyTerminal terminal;
  terminal.answer_queries_with([](std::string_view) { return ""; });
  terminal.keep_output();
  terminal.spawn(RAYSWEEP_PATH, keys_from_an_open_pipe());
  ASSERT_TRUE(terminal.wait_until([&] { return asked_for_device_attributes(terminal); }));
  terminal.pump(150ms);
  // The space bar first, then the answer, as from a slow link: the end waits
  // a moment for it.
  terminal.type(" ");
  terminal.type_unread(std::string(device_attributes_answer));
  EXPECT_EQ(terminal.wait_exit(5s), 0);
  termios non_canonical = terminal.settings();
  non_canonical.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  terminal.set_settings(non_canonical);
  EXPECT_EQ(terminal.unread_input(), "") << "the answer was left for the shell";
}

TEST(HostileInput, APasteBehindTm4sSizeNoticeIsBounded) {
  PtyTerminal terminal(20, 60);
  terminal.spawn(TM4_PATH);
  // Too small: the notice of the size needed is up.
  ASSERT_TRUE(terminal.wait_until([&] {
    for (int row = 1; row <= 20; ++row)
      if (terminal.row_text(row, 1, 60).find("80") != std::string::npos) return true;
    return false;
  }));
  terminal.settle();
  const int bells_before = terminal.bells();
  terminal.type(std::string(5 * 1024 * 1024, 'x'));
  terminal.settle();
  const long peak = peak_resident_kilobytes(terminal.child_pid());
  ASSERT_GT(peak, 0);
  EXPECT_LT(peak, 16 * 1024) << "kilobytes resident";
  EXPECT_EQ(terminal.bells() - bells_before, 1) << "one bell when the keys overflowed";
  // Big enough again: the held keys are worked off at once, and the
  // program goes on as usual.
  const auto grown = std::chrono::steady_clock::now();
  terminal.resize(25, 80);
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin.", 5s));
  terminal.settle();
  EXPECT_LT(std::chrono::steady_clock::now() - grown, 5s);
  terminal.type(" ");
  terminal.settle();
  terminal.type("qy");
  EXPECT_EQ(terminal.wait_exit(5s), 0);
}

}  // namespace
}  // namespace tally::e2e
