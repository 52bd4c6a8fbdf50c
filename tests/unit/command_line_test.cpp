#include "console/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/raysweep_options.h"
#include "tool/tm4_options.h"

namespace tally {
namespace {

CommandLine parse(const ProgramOptions& program, std::vector<const char*> arguments) {
  return parse_command_line(program, std::span<const char* const>(arguments));
}

int count_lines(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

TEST(CommandLine, NoArgumentStartsTheProgramAsBefore) {
  for (const ProgramOptions* program : {&tm4_options, &raysweep_options}) {
    const CommandLine command = parse(*program, {});
    EXPECT_TRUE(command.start) << program->name;
    EXPECT_FALSE(command.terminal) << program->name;
    EXPECT_EQ(command.output, "") << program->name;
    EXPECT_EQ(command.error, "") << program->name;
  }
}

TEST(CommandLine, MainsOwnArgumentsSkipTheProgramNameAndMayBeAbsent) {
  char name[] = "tm4";
  char help[] = "--help";
  char* with_help[] = {name, help, nullptr};
  EXPECT_FALSE(parse_command_line(tm4_options, 2, with_help).start);
  char* name_only[] = {name, nullptr};
  EXPECT_TRUE(parse_command_line(tm4_options, 1, name_only).start);
  char* nothing[] = {nullptr};
  EXPECT_TRUE(parse_command_line(tm4_options, 0, nothing).start);
}

TEST(CommandLine, HelpGoesToStandardOutputWithStatusZero) {
  for (const ProgramOptions* program : {&tm4_options, &raysweep_options}) {
    const CommandLine command = parse(*program, {"--help"});
    EXPECT_FALSE(command.start);
    EXPECT_EQ(command.exit_status, 0);
    EXPECT_EQ(command.output, program->help);
    EXPECT_EQ(command.error, "");
  }
}

TEST(CommandLine, VersionNamesTheProgramItsVersionAndTheLicence) {
  const struct {
    const ProgramOptions* program;
    std::string first_line;
  } cases[] = {{&tm4_options, "tm4 4.00\n"}, {&raysweep_options, "raysweep 1.0\n"}};
  for (const auto& c : cases) {
    const CommandLine command = parse(*c.program, {"--version"});
    EXPECT_FALSE(command.start);
    EXPECT_EQ(command.exit_status, 0);
    EXPECT_EQ(command.output.substr(0, c.first_line.size()), c.first_line);
    EXPECT_NE(command.output.find("\nLicense MIT"), std::string::npos) << command.output;
    EXPECT_NE(command.output.find("\nCopyright (c) "), std::string::npos) << command.output;
    EXPECT_EQ(command.error, "");
  }
}

TEST(CommandLine, AnythingElseIsOneLineOnStandardErrorWithStatusTwo) {
  const struct {
    const ProgramOptions* program;
    std::vector<const char*> arguments;
    std::string error;
  } cases[] = {
      {&tm4_options, {"--bogus"}, "tm4: unknown option '--bogus'; try 'tm4 --help'\n"},
      {&tm4_options, {"-h"}, "tm4: unknown option '-h'; try 'tm4 --help'\n"},
      {&tm4_options, {"--help=all"}, "tm4: unknown option '--help=all'; try 'tm4 --help'\n"},
      {&tm4_options, {"--terminal"}, "tm4: unknown option '--terminal'; try 'tm4 --help'\n"},
      {&tm4_options, {"8"}, "tm4: unexpected argument '8'; try 'tm4 --help'\n"},
      {&tm4_options, {"-"}, "tm4: unexpected argument '-'; try 'tm4 --help'\n"},
      {&tm4_options, {""}, "tm4: unexpected argument ''; try 'tm4 --help'\n"},
      {&raysweep_options, {"--terminal", "--window"},
       "raysweep: unknown option '--window'; try 'raysweep --help'\n"},
      {&raysweep_options, {"now"}, "raysweep: unexpected argument 'now'; try 'raysweep --help'\n"},
  };
  for (const auto& c : cases) {
    const CommandLine command = parse(*c.program, c.arguments);
    EXPECT_FALSE(command.start) << c.error;
    EXPECT_EQ(command.exit_status, 2) << c.error;
    EXPECT_EQ(command.error, c.error);
    EXPECT_EQ(count_lines(command.error), 1);
    EXPECT_EQ(command.output, "") << c.error;
  }
}

TEST(CommandLine, TheFirstOfHelpVersionOrABadArgumentDecides) {
  EXPECT_EQ(parse(tm4_options, {"--help", "--bogus"}).exit_status, 0);
  EXPECT_EQ(parse(tm4_options, {"--help", "--version"}).output, tm4_options.help);
  EXPECT_EQ(parse(tm4_options, {"--bogus", "--help"}).exit_status, 2);
  EXPECT_EQ(parse(tm4_options, {"--bogus", "--help"}).output, "");
  EXPECT_EQ(parse(tm4_options, {"--version", "--help"}).output.rfind("tm4 4.00\n", 0), 0u);
}

TEST(CommandLine, RaysweepTakesTerminalAsAChoiceAndStarts) {
  const CommandLine alone = parse(raysweep_options, {"--terminal"});
  EXPECT_TRUE(alone.start);
  EXPECT_TRUE(alone.terminal);
  EXPECT_EQ(alone.output, "");
  EXPECT_EQ(alone.error, "");
  const CommandLine twice = parse(raysweep_options, {"--terminal", "--terminal"});
  EXPECT_TRUE(twice.start);
  EXPECT_TRUE(twice.terminal);
  EXPECT_FALSE(parse(raysweep_options, {"--terminal", "--help"}).start);
}

// The help says what the program is, every option, the keys, the exit
// statuses and, for tm4, the terminal size it needs.
TEST(CommandLine, HelpTextsNameWhatAUserNeeds) {
  const struct {
    const ProgramOptions* program;
    std::vector<std::string> phrases;
  } cases[] = {
      {&tm4_options,
       {"Usage: tm4", "Tallymancer 4.00", "--help", "--version", "6 and 4", "Q Quit", "Ctrl+C",
        "80 x 25", "80 x 24", "Exit status", "130", "5, 6, 11, 13, 62", "printf ' i8\\rrqy' | tm4"}},
      {&raysweep_options,
       {"Usage: raysweep", "640 x 200", "--terminal", "--help", "--version", "space bar",
        "Exit status", "Illegal function call"}},
  };
  for (const auto& c : cases)
    for (const std::string& phrase : c.phrases)
      EXPECT_NE(std::string(c.program->help).find(phrase), std::string::npos)
          << c.program->name << " --help lacks " << phrase;
  EXPECT_EQ(std::string(tm4_options.help).find("--terminal"), std::string::npos);
}

}  // namespace
}  // namespace tally
