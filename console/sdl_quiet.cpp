/*
 * Replaces SDL's log output with a function that drops each message, and overrides its signal
 * handler hint.
 */
#include "console/sdl_quiet.h"

#include <SDL.h>

namespace tally {

namespace {
void discard_sdl_log(void*, int, SDL_LogPriority, const char*) {}
}  // namespace

void keep_sdl_quiet() {
  SDL_LogSetOutputFunction(discard_sdl_log, nullptr);
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
}

}  // namespace tally
