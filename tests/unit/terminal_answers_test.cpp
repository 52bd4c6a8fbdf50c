// The terminal's answers to raysweep's queries are read and never become
// keys; keys typed meanwhile pass through unchanged.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "vt/terminal_input.h"

namespace tally {
namespace {

using Keys = std::vector<Text>;

// Input whose queries have gone out: their answers are expected.
struct AskedTerminal {
  // Has to come before the first feed, so that the input already expects answers when their bytes
  // arrive.
  AskedTerminal() { input.expect_answers(); }
  // Each string is fed as a separate read into the same input, so a sequence cut off at the end of
  // one read is completed by the next. The keys of all reads are collected in order.
  Keys feed(const std::vector<std::string>& reads) {
    std::deque<Text> keys;
    for (const std::string& read : reads) input.feed(read, keys);
    return Keys(keys.begin(), keys.end());
  }
  TerminalInput input;
};

// Every case ends with a DA1 answer, which is why the loop can require device_attributes_seen
// throughout. The split case cuts inside the payload, between the Escape and the backslash that
// end it, and inside the number 62, and must still give one command and the attributes 62 and 4.
TEST(TerminalAnswers, TakesAnswersOutAndLeavesTheKeys) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    Keys keys;
    // The text between the opening ESC _ and the closing ESC \, without either.
    std::vector<std::string> application_program_commands;  // APC payloads
    std::vector<int> attributes;
  } cases[] = {
      {"kitty's OK, then DA1 of a sixel terminal",
       {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c"}, {}, {"Gi=31;OK"}, {62, 4, 22}},
      {"keys around the answers", {"a\x1b_Gi=31;OK\x1b\\b\x1b[?1;2c c"}, {"a", "b", " ", "c"},
       {"Gi=31;OK"}, {1, 2}},
      {"an answer split over reads", {"x\x1b_Gi=3", "1;OK\x1b", "\\\x1b[?6", "2;4c"}, {"x"},
       {"Gi=31;OK"}, {62, 4}},
      {"an error from kitty", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?1;2c"}, {},
       {"Gi=31;ENOTSUPPORTED:no"}, {1, 2}},
      {"a DCS answer is no APC", {"\x1bP1$r0 q\x1b\\\x1b[?1;2c"}, {}, {}, {1, 2}},
      {"an arrow key stays a key", {"\x1b[A\x1b[?1;2c"}, {extended_key(scan_up)}, {}, {1, 2}},
      // Alt+X is the PC's scan code 45.
      {"Alt+x stays a key", {"\x1bx\x1b[?1;2c"}, {extended_key(45)}, {}, {1, 2}},
  };
  for (const auto& c : cases) {
    AskedTerminal terminal;
    EXPECT_EQ(terminal.feed(c.reads), c.keys) << c.name;
    const TerminalAnswers& answers = terminal.input.answers();
    EXPECT_EQ(answers.application_program_commands, c.application_program_commands) << c.name;
    EXPECT_TRUE(answers.device_attributes_seen) << c.name;
    EXPECT_EQ(answers.device_attributes, c.attributes) << c.name;
  }
}

// The two reports order their sizes differently: the one ending in t gives height before width
// (480, then 640), the one ending in S gives width before height (1000, then 800). No DA1 answer
// is fed, so device_attributes_seen stays false.
TEST(TerminalAnswers, ReadsThePixelSizeAndTheLargestSixelImage) {
  AskedTerminal terminal;
  EXPECT_EQ(terminal.feed({"\x1b[4;480;640t\x1b[?2;0;1000;800S"}), Keys{});
  const TerminalAnswers& answers = terminal.input.answers();
  EXPECT_EQ(answers.text_area_width, 640);
  EXPECT_EQ(answers.text_area_height, 480);
  EXPECT_EQ(answers.sixel_max_width, 1000);
  EXPECT_EQ(answers.sixel_max_height, 800);
  EXPECT_FALSE(answers.device_attributes_seen);
  // Each report holds its private marker, or 0 when there is none, then its parameters and its
  // final byte.
  const std::vector<CsiReport> reports = {{0, {4, 480, 640}, 't'}, {'?', {2, 0, 1000, 800}, 'S'}};
  EXPECT_EQ(answers.reports, reports) << "kept in their general form too";
}

TEST(TerminalAnswers, KeepsDeviceControlStringsForWhoeverAsked) {
  // The cursor shape's DECRQSS answer: DCS 1 $ r 2 SP q ST.
  AskedTerminal terminal;
  EXPECT_EQ(terminal.feed({"\x1bP1$r2 q\x1b\\\x1b[?1;2c"}), Keys{});
  EXPECT_EQ(terminal.input.answers().device_control_strings, std::vector<std::string>{"1$r2 q"});
}

// A lone Escape could be the start of a longer sequence, so feed holds it back and only settle
// turns it into a key. This holds whether or not answers are expected.
TEST(TerminalAnswers, ALoneEscapeIsAKeyOnceSilenceSettlesIt) {
  for (const bool asked : {false, true}) {
    TerminalInput input;
    if (asked) input.expect_answers();
    std::deque<Text> keys;
    input.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty()) << "the rest of an answer or a key may follow";
    input.settle(keys);
    EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{char_text(code_escape)}) << asked;
  }
}

// The number of stored commands is capped, and the earliest ones are kept: the front is still
// number 0 after a thousand. Those beyond the cap are still consumed, so the only key to come out
// is the k typed after them.
TEST(TerminalAnswers, KeepsAFewApplicationProgramCommandsAtMost) {
  AskedTerminal terminal;
  std::string flood;
  for (int n = 0; n < 1000; ++n) flood += "\x1b_Gi=" + std::to_string(n) + ";OK\x1b\\";
  EXPECT_EQ(terminal.feed({flood + "k"}), Keys{"k"});
  const TerminalAnswers& answers = terminal.input.answers();
  EXPECT_GE(answers.application_program_commands.size(), 1u);
  EXPECT_LE(answers.application_program_commands.size(), 16u);
  EXPECT_EQ(answers.application_program_commands.front(), "Gi=0;OK");
}

// The end of a DA1 answer found byte by byte, as a way out by signal reads
// the answers still due: exactly where it ends, nothing earlier.
TEST(DeviceAttributesEnd, FindsTheEndOfTheDeviceAttributesAnswer) {
  const struct {
    const char* what;
    std::string bytes;
    std::size_t ends_after;  // bytes taken when it ends; 0: it never does
  } cases[] = {
      {"DA1 alone", "\x1b[?62;22c", 9},
      {"after the cursor shape's answer, keys behind", "\x1bP1$r2 q\x1b\\\x1b[?62;4;22c typed",
       21},
      {"one attribute", "\x1b[?6c", 5},
      {"after a lone ESC", "\x1b\x1b[?1;2c", 8},
      {"a second start after a broken one", "\x1b[?6\x1b[?1c", 9},
      {"cut off", "\x1b[?62;22", 0},
      {"no marker: a key's sequence", "\x1b[62c", 0},
      {"another report", "\x1b[?2;0;1000;800S", 0},
      {"an intermediate byte", "\x1b[?1$c", 0},
      {"an answer's letters as keys", "?62;22c", 0},
  };
  for (const auto& c : cases) {
    DeviceAttributesEnd end;
    std::size_t ended = 0;
    for (std::size_t at = 0; at < c.bytes.size() && ended == 0; ++at)
      if (end.take(c.bytes[at])) ended = at + 1;
    EXPECT_EQ(ended, c.ends_after) << c.what;
  }
}

TEST(TerminalAnswers, ALateKittyAnswerNeverBecomesKeys) {
  // Late in the window: after other reads, before the DA1 answer has come.
  AskedTerminal terminal;
  // The parentheses around the expected keys keep the macro from splitting its arguments at the
  // comma inside the braces.
  EXPECT_EQ(terminal.feed({" \x1b_Gi=31;OK\x1b\\ "}), (Keys{" ", " "}));
}

}  // namespace
}  // namespace tally
