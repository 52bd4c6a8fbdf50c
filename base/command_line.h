// The command line of both programs, GNU style (the C library's getopt_long:
// unambiguous abbreviations such as --ver, and "--" ending the options):
// --help and --version answer and end, raysweep's --terminal is a choice,
// anything else is an error. Parsed before the console is made, so that
// answering never takes the terminal.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace tally {

// What one program accepts and says about itself.
struct ProgramOptions {
  std::string_view name;     // "tm4"
  std::string_view package;  // "Tallymancer", named in --version
  std::string_view version;  // "4.00"
  std::string_view help;     // the whole --help text
  bool takes_terminal = false;  // accepts --terminal
};

// Exit status of a command line the program does not accept.
inline constexpr int bad_option_status = 2;
// Exit status when --help or --version could not be written out.
inline constexpr int write_error_status = 1;

struct CommandLine {
  std::string_view program;  // the program's name, for messages
  bool start = true;      // run the program; otherwise end with exit_status
  int exit_status = 0;
  std::string output;     // for standard output (--help, --version)
  std::string error;      // for standard error (a bad argument)
  bool terminal = false;  // --terminal was given
};

// The arguments after the program's name: the first --help or --version
// answers, the first option not accepted is the error; arguments that are
// not options (every one after "--" among them) are refused once the
// options have been read.
CommandLine parse_command_line(const ProgramOptions& program,
                               std::span<const char* const> arguments);

// The same from main's own arguments (the first is the program's name;
// there may be none at all).
CommandLine parse_command_line(const ProgramOptions& program, int argc, char* argv[]);

// An argument as messages show it: in single quotes, with control bytes,
// quotes, backslashes and bytes above 127 written as C escapes, so that
// whatever was typed cannot act on the terminal the message lands on.
std::string quoted_argument(std::string_view argument);

// Writes the answer or the error of a command line that does not start the
// program, and gives its exit status: when the answer cannot be written
// (a full disk, a closed pipe) a message goes to standard error and the
// status is write_error_status.
int answer_command_line(const CommandLine& command, std::FILE* output = stdout,
                        std::FILE* error = stderr);

}  // namespace tally
