// A program's run on the web page: the same end as on Linux (run_program),
// and then the page is told how it ended, so that it can say so and offer
// to start the program again.
#pragma once

#include <functional>

#include "console/console.h"

namespace tally {

// Runs body as run_program does and returns the exit status; the page gets
// the status and the stop line (the error line, "*Break*", or nothing for an
// orderly end).
int run_on_page(Console& console, const std::function<void()>& body);

}  // namespace tally
