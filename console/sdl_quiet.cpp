#include "console/sdl_quiet.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

namespace tally {

namespace {
void discard_sdl_log(void*, int, SDL_LogPriority, const char*) {}
}  // namespace

void keep_sdl_quiet(decltype(&SDL_LogSetOutputFunction) set_log_output,
                    decltype(&SDL_SetHintWithPriority) set_hint) {
  set_log_output(discard_sdl_log, nullptr);
  set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
}

StandardErrorSilenced::StandardErrorSilenced() {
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
