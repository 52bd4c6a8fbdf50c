/*
 * Works through the function pointers it is given, so a linked and a loaded SDL are served alike.
 */
#include "sdl/sdl_quiet.h"

#include <SDL.h>

namespace tally {

namespace {
void discard_sdl_log(void*, int, SDL_LogPriority, const char*) {}
}  // namespace

void keep_sdl_quiet(decltype(&SDL_LogSetOutputFunction) set_log_output,
                    decltype(&SDL_SetHintWithPriority) set_hint) {
  set_log_output(discard_sdl_log, nullptr);
  // Override priority beats a value from the environment.
  set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
}

}  // namespace tally
