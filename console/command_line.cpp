/*
 * Parsing prints nothing: it fills a CommandLine that says whether to start and, if not, which
 * text and status to end with. The loop stops at the first argument that settles this; only an
 * accepted --terminal lets it go on. answer_command_line then does the writing.
 */
#include "console/command_line.h"

#include <cstdio>

namespace tally {

namespace {

std::string version_text(const ProgramOptions& program) {
  std::string text;
  text.append(program.name).append(" ").append(program.version).append("\n");
  text.append("Copyright (c) 2026 The Tallymancer developers\n");
  text.append("License MIT: you are free to use, change and share it; there is no warranty.\n");
  return text;
}

// For tm4 and "-x" the error reads: tm4: unknown option '-x'; try 'tm4 --help'.
CommandLine refused(const ProgramOptions& program, std::string_view what,
                    std::string_view argument) {
  CommandLine command;
  command.start = false;
  command.exit_status = bad_option_status;
  command.error.append(program.name).append(": ").append(what).append(" '");
  command.error.append(argument).append("'; try '").append(program.name);
  command.error.append(" --help'\n");
  return command;
}

}  // namespace

CommandLine parse_command_line(const ProgramOptions& program,
                               std::span<const char* const> arguments) {
  CommandLine command;
  for (const char* raw : arguments) {
    const std::string_view argument = raw;
    if (argument == "--help") {
      command.start = false;
      command.output = program.help;
      return command;
    }
    if (argument == "--version") {
      command.start = false;
      command.output = version_text(program);
      return command;
    }
    if (argument == "--terminal" && program.takes_terminal) {
      command.terminal = true;
      continue;
    }
    // The size test keeps front() off an empty argument and makes a lone "-" an unexpected
    // argument. A --terminal the program does not take ends here as an unknown option.
    if (argument.size() > 1 && argument.front() == '-')
      return refused(program, "unknown option", argument);
    return refused(program, "unexpected argument", argument);
  }
  return command;
}

CommandLine parse_command_line(const ProgramOptions& program, int argc, char* argv[]) {
  // With argc 0, argv + 1 would lie past argv + argc and the span would run backwards.
  if (argc <= 1) return {};
  return parse_command_line(program, std::span<const char* const>(argv + 1, argv + argc));
}

int answer_command_line(const CommandLine& command) {
  std::fwrite(command.output.data(), 1, command.output.size(), stdout);
  std::fwrite(command.error.data(), 1, command.error.size(), stderr);
  std::fflush(stdout);
  return command.exit_status;
}

}  // namespace tally
