// Before any SDL subsystem starts: SDL's own reports would land on the
// terminal the screen is drawn on, and the terminal device, not SDL, owns
// the signals (SDL would otherwise take SIGINT and SIGTERM for itself).
// SDL's calls come from wherever SDL was found: the window links it, the
// tone loads it when the first tone is played.
#pragma once

#include <SDL.h>

#include "sdl/standard_error.h"

namespace tally {

void keep_sdl_quiet(decltype(&SDL_LogSetOutputFunction) set_log_output,
                    decltype(&SDL_SetHintWithPriority) set_hint);

}  // namespace tally
