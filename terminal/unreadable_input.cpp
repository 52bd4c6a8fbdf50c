/*
 * Judges descriptor 0 by its open flags and file type, without consuming input, and puts /dev/tty
 * there when reads cannot succeed; the refusal reports only when that replacement fails.
 */
#include "terminal/unreadable_input.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tally {

bool standard_input_unreadable() {
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  if (flags < 0) return false;  // closed
#ifdef O_PATH
  // A path descriptor's access mode reads as O_RDONLY, so the test below would miss it.
  if ((flags & O_PATH) != 0) return true;
#endif
  if ((flags & O_ACCMODE) == O_WRONLY) return true;
  struct stat input {};
  return ::fstat(STDIN_FILENO, &input) == 0 && S_ISDIR(input.st_mode);
}

bool read_keys_from_terminal_if_input_unreadable() {
  if (!standard_input_unreadable()) return true;
  // Descriptor 0 is open here, so this gets another number, and closing it after dup2 leaves the
  // new standard input open.
  const int terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return false;
  // dup2 leaves close-on-exec off on descriptor 0, as standard input has it.
  const bool moved = ::dup2(terminal, STDIN_FILENO) == STDIN_FILENO;
  ::close(terminal);
  return moved;
}

bool refuse_unreadable_input(std::string_view program) {
  if (read_keys_from_terminal_if_input_unreadable()) return false;
  const std::string line = std::string(program) +
                           ": standard input cannot be read (it is open for writing only, or a "
                           "directory) and there is no terminal to read keys from\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return true;
}

}  // namespace tally
