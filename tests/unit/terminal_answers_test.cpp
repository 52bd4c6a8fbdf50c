// The terminal's answers to raysweep's queries are read and never become
// keys; keys typed meanwhile pass through unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal_answers.h"

namespace tally {
namespace {

TEST(AnswerFilter, TakesAnswersOutAndLeavesTheKeys) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    std::string keys;
    std::vector<std::string> application_program_commands;  // APC payloads
    std::vector<int> attributes;
  } cases[] = {
      {"kitty's OK, then DA1 of a sixel terminal",
       {"\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c"}, "", {"Gi=31;OK"}, {62, 4, 22}},
      {"keys around the answers", {"a\x1b_Gi=31;OK\x1b\\b\x1b[?1;2c c"}, "ab c", {"Gi=31;OK"}, {1, 2}},
      {"an answer split over reads", {"x\x1b_Gi=3", "1;OK\x1b", "\\\x1b[?6", "2;4c"}, "x", {"Gi=31;OK"}, {62, 4}},
      {"an error from kitty", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?1;2c"}, "",
       {"Gi=31;ENOTSUPPORTED:no"}, {1, 2}},
      {"a DCS answer is no APC", {"\x1bP1$r0 q\x1b\\\x1b[?1;2c"}, "", {}, {1, 2}},
      {"an arrow key stays a key", {"\x1b[A\x1b[?1;2c"}, "\x1b[A", {}, {1, 2}},
      {"Alt+x stays a key", {"\x1bx\x1b[?1;2c"}, "\x1bx", {}, {1, 2}},
  };
  for (const auto& c : cases) {
    AnswerFilter filter;
    std::string keys;
    for (const std::string& read : c.reads) keys += filter.take_answers(read, LoneEscape::may_start_an_answer);
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(filter.answers().application_program_commands, c.application_program_commands)
        << c.name;
    EXPECT_TRUE(filter.answers().device_attributes_seen) << c.name;
    EXPECT_EQ(filter.answers().device_attributes, c.attributes) << c.name;
  }
}

TEST(AnswerFilter, ReadsThePixelSizeAndTheLargestSixelImage) {
  AnswerFilter filter;
  EXPECT_EQ(filter.take_answers("\x1b[4;480;640t\x1b[?2;0;1000;800S", LoneEscape::may_start_an_answer), "");
  EXPECT_EQ(filter.answers().text_area_width, 640);
  EXPECT_EQ(filter.answers().text_area_height, 480);
  EXPECT_EQ(filter.answers().sixel_max_width, 1000);
  EXPECT_EQ(filter.answers().sixel_max_height, 800);
  EXPECT_FALSE(filter.answers().device_attributes_seen);
}

TEST(AnswerFilter, ALoneEscapeIsAKeyUnlessMoreIsExpected) {
  AnswerFilter late;
  EXPECT_EQ(late.take_answers("\x1b", LoneEscape::is_a_key), "\x1b");
  AnswerFilter waiting;
  EXPECT_EQ(waiting.take_answers("\x1b", LoneEscape::may_start_an_answer), "");
  EXPECT_EQ(waiting.take_answers("", LoneEscape::is_a_key), "\x1b");
}

TEST(AnswerFilter, KeepsAFewApplicationProgramCommandsAtMost) {
  AnswerFilter filter;
  std::string flood;
  for (int n = 0; n < 1000; ++n) flood += "\x1b_Gi=" + std::to_string(n) + ";OK\x1b\\";
  EXPECT_EQ(filter.take_answers(flood + "k", LoneEscape::is_a_key), "k");
  EXPECT_GE(filter.answers().application_program_commands.size(), 1u);
  EXPECT_LE(filter.answers().application_program_commands.size(), 16u);
  EXPECT_EQ(filter.answers().application_program_commands.front(), "Gi=0;OK");
}

TEST(AnswerFilter, ALateKittyAnswerNeverBecomesKeys) {
  AnswerFilter filter;
  EXPECT_EQ(filter.take_answers(" \x1b_Gi=31;OK\x1b\\ ", LoneEscape::is_a_key), "  ");
}

}  // namespace
}  // namespace tally
