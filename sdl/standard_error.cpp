/*
 * Points descriptor 2 at /dev/null and later back again from a saved duplicate.
 */
#include "sdl/standard_error.h"

#include <fcntl.h>
#include <unistd.h>

namespace tally {

StandardErrorSilenced::StandardErrorSilenced() {
  // Starting at 3 keeps the duplicate out of a closed standard input's place.
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0) return;
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return;
  ::dup2(null_fd, STDERR_FILENO);
  ::close(null_fd);
}

StandardErrorSilenced::~StandardErrorSilenced() {
  if (saved_ < 0) return;
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

}  // namespace tally
