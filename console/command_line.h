// The command line of both programs, GNU style: --help and --version answer
// and end, raysweep's --terminal is a choice, anything else is an error.
// Parsed before the console is made, so that answering never takes the
// terminal.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tally {

// What one program accepts and says about itself.
struct ProgramOptions {
  std::string_view name;     // "tm4"
  std::string_view version;  // "4.00"
  std::string_view help;     // the whole --help text
  bool takes_terminal = false;  // accepts --terminal
};

// Exit status of a command line the program does not accept.
inline constexpr int bad_option_status = 2;

struct CommandLine {
  bool start = true;      // run the program; otherwise end with exit_status
  int exit_status = 0;
  std::string output;     // for standard output (--help, --version)
  std::string error;      // for standard error (a bad argument)
  bool terminal = false;  // --terminal was given
};

// The arguments after the program's name, read in order: the first --help
// or --version answers, the first argument not accepted is the error.
CommandLine parse_command_line(const ProgramOptions& program,
                               std::span<const char* const> arguments);

// The same from main's own arguments (the first is the program's name;
// there may be none at all).
CommandLine parse_command_line(const ProgramOptions& program, int argc, char* argv[]);

// Writes the answer or the error of a command line that does not start the
// program, and gives its exit status.
int answer_command_line(const CommandLine& command);

}  // namespace tally
