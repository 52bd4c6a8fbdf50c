/*
 * Two checks on the terminal, each writing at most one line to standard error and leaving any exit
 * to the caller. Both count a terminal as present if /dev/tty opens, even when standard output is
 * redirected.
 */
#include "terminal/terminal_fitness.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "base/command_line.h"

namespace tally {

namespace {

// A variable set but empty counts as unset.
bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The controlling terminal can be opened (as the device would draw on it).
bool controlling_terminal() {
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void write_line(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void hint_when_no_terminal(std::string_view program) {
  if (::isatty(STDIN_FILENO) == 1 || ::isatty(STDOUT_FILENO) == 1 || controlling_terminal())
    return;
  // Either variable is enough; a local run without a terminal returns here silently.
  if (!set("SSH_CONNECTION") && !set("SSH_CLIENT")) return;
  const std::string name(program);
  write_line(name + ": there is no terminal to draw on; over ssh, ask for one with ssh -t (ssh -t HOST " +
             name + ")");
}

bool refuse_terminal_without_cursor_addressing(std::string_view program,
                                               const TerminalProfile& profile) {
  // With output piped to another command but /dev/tty still there, the first test alone would skip
  // the check; the second keeps it.
  if (::isatty(STDOUT_FILENO) != 1 && !controlling_terminal()) return false;
  if (profile.terminfo.cursor_addressing) return false;
  write_line(std::string(program) + ": this terminal (TERM=" + quoted_argument(profile.type) +
             ") cannot place the cursor; run " + std::string(program) +
             " in a terminal emulator such as xterm");
  return true;
}

}  // namespace tally
