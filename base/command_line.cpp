#include "base/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tally {

namespace {

// getopt_long's codes for the long options, above every byte, so that a
// long option given an argument (optopt is then its code) is never taken
// for a short option (optopt is then its byte).
enum OptionCode : int { help_code = 0x100, version_code, terminal_code };

std::string version_text(const ProgramOptions& program) {
  std::string text;
  text.append(program.name).append(" (").append(program.package).append(") ");
  text.append(program.version).append("\n");
  text.append("Copyright (c) 2026 The Tallymancer developers\n");
  text.append("License MIT: you are free to use, change and share it; there is no warranty.\n");
  return text;
}

CommandLine refused(const ProgramOptions& program, std::string_view what,
                    std::string_view argument) {
  CommandLine command;
  command.program = program.name;
  command.start = false;
  command.exit_status = bad_option_status;
  command.error.append(program.name).append(": ").append(what).append(" ");
  command.error.append(quoted_argument(argument)).append("; try '").append(program.name);
  command.error.append(" --help'\n");
  return command;
}

}  // namespace

std::string quoted_argument(std::string_view argument) {
  std::string text = "'";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\a': text += "\\a"; continue;
      case '\b': text += "\\b"; continue;
      case '\t': text += "\\t"; continue;
      case '\n': text += "\\n"; continue;
      case '\v': text += "\\v"; continue;
      case '\f': text += "\\f"; continue;
      case '\r': text += "\\r"; continue;
      case '\\': text += "\\\\"; continue;
      case '\'': text += "\\'"; continue;
      default: break;
    }
    if (byte < 0x20 || byte >= 0x7f) {
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                            static_cast<char>('0' + ((byte >> 3) & 7)),
                            static_cast<char>('0' + (byte & 7))};
      text.append(octal, sizeof octal);
    } else {
      text += c;
    }
  }
  text += "'";
  return text;
}

CommandLine parse_command_line(const ProgramOptions& program,
                               std::span<const char* const> arguments) {
  // getopt_long reorders the pointers it is given (never the texts), and
  // wants the program's name in front.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.name.data()));
  for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;

  std::vector<option> long_options = {{"help", no_argument, nullptr, help_code},
                                      {"version", no_argument, nullptr, version_code}};
  if (program.takes_terminal) long_options.push_back({"terminal", no_argument, nullptr, terminal_code});
  long_options.push_back({nullptr, 0, nullptr, 0});

  CommandLine command;
  command.program = program.name;
  // A fresh scan each time (optind 0 resets GNU getopt's own state), and no
  // message of getopt's own: ours quote the argument safely.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), "", long_options.data(), nullptr);
    if (code == -1) break;
    switch (code) {
      case help_code:
        command.start = false;
        command.output = program.help;
        return command;
      case version_code:
        command.start = false;
        command.output = version_text(program);
        return command;
      case terminal_code:
        command.terminal = true;
        continue;
      default:
        break;
    }
    // A short option is named by its letter (getopt may still be inside a
    // cluster such as -xy); a long one, unknown or given an argument, is
    // the whole argument getopt has just passed.
    if (optopt > 0 && optopt < help_code) {
      const char short_option[] = {'-', static_cast<char>(optopt)};
      return refused(program, "unknown option", std::string_view(short_option, 2));
    }
    return refused(program, "unknown option", argv[optind - 1]);
  }
  if (optind < argc) return refused(program, "unexpected argument", argv[optind]);
  return command;
}

CommandLine parse_command_line(const ProgramOptions& program, int argc, char* argv[]) {
  if (argc <= 1) return parse_command_line(program, std::span<const char* const>());
  return parse_command_line(program, std::span<const char* const>(argv + 1, argv + argc));
}

int answer_command_line(const CommandLine& command, std::FILE* output, std::FILE* error) {
  std::fwrite(command.error.data(), 1, command.error.size(), error);
  std::fwrite(command.output.data(), 1, command.output.size(), output);
  if (std::fflush(output) != 0 || std::ferror(output)) {
    const int cause = errno;
    std::string message(command.program);
    message.append(": write error: ").append(std::strerror(cause)).append("\n");
    std::fwrite(message.data(), 1, message.size(), error);
    std::fflush(error);
    return write_error_status;
  }
  std::fflush(error);
  return command.exit_status;
}

}  // namespace tally
