// Before any SDL subsystem starts: SDL's own reports would land on the
// terminal the screen is drawn on, and the terminal device, not SDL, owns
// the signals (SDL would otherwise take SIGINT and SIGTERM for itself).
#pragma once

#include "console/standard_error.h"

namespace tally {

void keep_sdl_quiet();

}  // namespace tally
