/*
 * Checks how the two programs' arguments become a decision to start or an answer with an exit
 * status. Parsing has no output of its own: it returns a CommandLine holding the start flag, the
 * terminal choice, the status and the texts for standard output and standard error, which most
 * tests compare directly. A separate step writes those texts to two streams and returns the
 * status, and the last tests run it against temporary files and a device that refuses writes. The
 * option tables of both programs go through the same parser, so many cases are run for each.
 */
#include "base/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "programs/raysweep_options.h"
#include "programs/tm4_options.h"

namespace tally {
namespace {

// The arguments here exclude the program's name, unlike the form that takes main's count and
// array. The vector is a parameter, so the span over it stays valid for the whole call, and an
// empty list can be passed as {}.
CommandLine parse(const ProgramOptions& program, std::vector<const char*> arguments) {
  return parse_command_line(program, std::span<const char* const>(arguments));
}

// Counts newline characters, so a last line without one is not counted. An error message that
// gives 1 is therefore both a single line and properly ended.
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
  // Main's arguments are pointers to modifiable characters, so these are arrays; string literals
  // would not convert to char*.
  char name[] = "tm4";
  char help[] = "--help";
  char* with_help[] = {name, help, nullptr};
  EXPECT_FALSE(parse_command_line(tm4_options, 2, with_help).start);
  char* name_only[] = {name, nullptr};
  EXPECT_TRUE(parse_command_line(tm4_options, 1, name_only).start);
  // A process can be started with a count of 0, where even the name is absent. Skipping the name
  // must not then run past the null pointer or give a negative count.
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
  } cases[] = {{&tm4_options, "tm4 (Tallymancer) 4.00\n"},
               {&raysweep_options, "raysweep (Tallymancer) 1.0\n"}};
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

// The wording depends on the form: a dash followed by something is an unknown option, while a lone
// "-", an empty string and a plain word are unexpected arguments. An option of one program is
// unknown to the other, as --terminal is to tm4. A valid option earlier on the line does not save
// a bad one: --terminal followed by --window still refuses to start.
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

// Parsing ends at the first argument that settles the answer, and what follows is not looked at.
// With --help before --bogus the status is 0; in the other order it is 2 and no help is output.
TEST(CommandLine, TheFirstOfHelpVersionOrABadArgumentDecides) {
  EXPECT_EQ(parse(tm4_options, {"--help", "--bogus"}).exit_status, 0);
  EXPECT_EQ(parse(tm4_options, {"--help", "--version"}).output, tm4_options.help);
  EXPECT_EQ(parse(tm4_options, {"--bogus", "--help"}).exit_status, 2);
  EXPECT_EQ(parse(tm4_options, {"--bogus", "--help"}).output, "");
  // rfind with position 0 can match only at the very start, so a result of 0 means that the output
  // begins with this line.
  EXPECT_EQ(parse(tm4_options, {"--version", "--help"}).output.rfind("tm4 (Tallymancer) 4.00\n", 0),
            0u);
}

// Unlike --help, this option settles nothing: it sets a flag and parsing goes on. Repeating it
// changes nothing, and a --help after it still prevents the start.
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
        "80 x 25", "80 x 24", "Exit status", "printf ' i8\\rrqy' | tm4",
        // Each exit status with what it means.
        "\n  0    an orderly end", "\n  1    --help or --version could not be written",
        "\n  2    a bad option", "\n  5    Illegal function call", "\n  6    Overflow",
        "\n  7    Out of memory", "\n  11   Division by zero", "\n  13   Type mismatch",
        "\n  62   Input past end of file", "\n  130  a break",
        // What the Trig screen's Degrees lines hold.
        "\"Degrees\"", "pi/180", "1.726756E-02"}},
      {&raysweep_options,
       {"Usage: raysweep", "640 x 200", "--terminal", "--help", "--version", "space bar",
        "Exit status", "\n  0    an orderly end", "\n  1    --help or --version could not be written",
        "\n  2    a bad option", "\n  5    Illegal function call", "\n  7    Out of memory"}},
  };
  // The exit status phrases hold the newline, the indent, the number and its meaning together, so
  // a number listed with the wrong meaning, or a changed column layout, fails the search.
  for (const auto& c : cases)
    for (const std::string& phrase : c.phrases)
      EXPECT_NE(std::string(c.program->help).find(phrase), std::string::npos)
          << c.program->name << " --help lacks " << phrase;
  // The help must not offer an option that this program refuses.
  EXPECT_EQ(std::string(tm4_options.help).find("--terminal"), std::string::npos);
}

// "--" ends the options: nothing after it is taken as one, and with nothing
// after it the program starts as with no argument at all.
TEST(CommandLine, DoubleDashEndsTheOptions) {
  for (const ProgramOptions* program : {&tm4_options, &raysweep_options}) {
    const CommandLine alone = parse(*program, {"--"});
    EXPECT_TRUE(alone.start) << program->name;
    EXPECT_EQ(alone.error, "") << program->name;
    const std::string name(program->name);
    // After "--" the text --help is a plain argument. Neither program takes one, so the result is
    // the "unexpected argument" message, not the help and not "unknown option".
    const CommandLine help_after = parse(*program, {"--", "--help"});
    EXPECT_FALSE(help_after.start);
    EXPECT_EQ(help_after.output, "");
    EXPECT_EQ(help_after.error,
              name + ": unexpected argument '--help'; try '" + name + " --help'\n");
  }
  // Options before the "--" keep their effect.
  const CommandLine terminal_first = parse(raysweep_options, {"--terminal", "--"});
  EXPECT_TRUE(terminal_first.start);
  EXPECT_TRUE(terminal_first.terminal);
}

// A long option may be shortened to any prefix no other option shares.
TEST(CommandLine, LongOptionsMayBeAbbreviated) {
  EXPECT_EQ(parse(tm4_options, {"--he"}).output, tm4_options.help);
  EXPECT_EQ(parse(tm4_options, {"--ver"}).output.rfind("tm4 (Tallymancer) 4.00\n", 0), 0u);
  const CommandLine terminal = parse(raysweep_options, {"--term"});
  EXPECT_TRUE(terminal.start);
  EXPECT_TRUE(terminal.terminal);
  // The shortening works one way only: --he is a prefix of --help, but --helpful merely begins
  // with it and is unknown.
  EXPECT_EQ(parse(tm4_options, {"--helpful"}).error,
            "tm4: unknown option '--helpful'; try 'tm4 --help'\n");
}

// Whatever was typed is shown so that it cannot act on the terminal: each
// control byte, quote, backslash and byte above 127 as a C escape, the way
// GNU tools quote in the C locale.
TEST(CommandLine, ArgumentsAreQuotedWithControlBytesAsEscapes) {
  // The arguments are std::string because one holds a zero byte, which would end a C string; its
  // length of 8 is given for the same reason. Octal escapes have three digits, so that a digit
  // after them cannot be read as part of them: byte 0x9B is 233 in octal, and "31m" after it gives
  // \23331m. The literal is split there because a hex escape would otherwise take in the 3 and the
  // 1.
  const struct {
    std::string argument;
    std::string shown;
  } cases[] = {
      {"plain", "'plain'"},
      {"", "''"},
      {"\x1b[2J\x1b]0;pwned\a", "'\\033[2J\\033]0;pwned\\a'"},
      {"tab\there", "'tab\\there'"},
      {"line\nfeed\r", "'line\\nfeed\\r'"},
      {"back\\slash", "'back\\\\slash'"},
      {"it's", "'it\\'s'"},
      {std::string("nul\0byte", 8), "'nul\\000byte'"},
      {"\x7f", "'\\177'"},
      {"\x9b" "31m", "'\\23331m'"},
      {"caf\xc3\xa9", "'caf\\303\\251'"},
      {"\x01\x1f", "'\\001\\037'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoted_argument(c.argument), c.shown);
    // Checks the rule itself besides the exact text: whatever went in, the quoted form holds
    // printable ASCII only.
    for (const char byte : quoted_argument(c.argument)) {
      const auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(code >= 0x20 && code < 0x7f) << c.shown;
    }
  }
}

TEST(CommandLine, HostileOptionsAreRefusedWithTheirBytesEscaped) {
  const std::string hostile = "--\x1b[2J\x1b]0;pwned\a";
  const CommandLine command = parse(tm4_options, {hostile.c_str()});
  EXPECT_EQ(command.exit_status, 2);
  EXPECT_EQ(command.error,
            "tm4: unknown option '--\\033[2J\\033]0;pwned\\a'; try 'tm4 --help'\n");
  // The literal is split because c is a hex digit and would join the escape. The other message,
  // for a plain argument, must escape its bytes too.
  const CommandLine argument = parse(raysweep_options, {"\x1b" "c"});
  EXPECT_EQ(argument.error, "raysweep: unexpected argument '\\033c'; try 'raysweep --help'\n");
}

// Reads back what was written to a temporary file.
std::string contents_of(std::FILE* file) {
  // Besides going back to the start, this is the positioning call that C requires between writing
  // to a stream and reading from it.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  // Reads until fread returns 0; a short last block is appended with its own count, so zero bytes
  // and partial buffers are kept exactly.
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, count);
  return text;
}

// Each answer must go to one stream and leave the other empty, and the function's result is the
// exit status.
TEST(CommandLine, AnswersAreWrittenWithTheirStatus) {
  std::FILE* output = std::tmpfile();
  std::FILE* error = std::tmpfile();
  ASSERT_NE(output, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(answer_command_line(parse(tm4_options, {"--help"}), output, error), 0);
  EXPECT_EQ(contents_of(output), tm4_options.help);
  EXPECT_EQ(contents_of(error), "");
  std::fclose(output);
  std::fclose(error);

  // New files are used for the second answer, since text left over from the first would mix with
  // it. Closing a tmpfile also removes it.
  output = std::tmpfile();
  error = std::tmpfile();
  EXPECT_EQ(answer_command_line(parse(tm4_options, {"--bogus"}), output, error), 2);
  EXPECT_EQ(contents_of(output), "");
  EXPECT_EQ(contents_of(error), "tm4: unknown option '--bogus'; try 'tm4 --help'\n");
  std::fclose(output);
  std::fclose(error);
}

// As GNU tools do, an answer that cannot be written (here to /dev/full,
// which takes nothing) is reported on standard error with status 1.
TEST(CommandLine, AWriteErrorOnHelpOrVersionIsReportedWithStatusOne) {
  for (const char* option : {"--help", "--version"}) {
    for (const ProgramOptions* program : {&tm4_options, &raysweep_options}) {
      // Opening the device succeeds; only writing fails. Because stdio buffers, the failure may
      // not appear until the text is flushed, so it has to be detected before the status is
      // returned.
      std::FILE* full = std::fopen("/dev/full", "w");
      ASSERT_NE(full, nullptr) << "/dev/full cannot be opened";
      std::FILE* error = std::tmpfile();
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(answer_command_line(parse(*program, {option}), full, error), 1)
          << program->name << " " << option;
      // The reason after the colon is the system's text for the "no space" error, so this expects
      // the usual Linux wording.
      EXPECT_EQ(contents_of(error),
                std::string(program->name) + ": write error: No space left on device\n");
      std::fclose(full);
      std::fclose(error);
    }
  }
}

}  // namespace
}  // namespace tally
