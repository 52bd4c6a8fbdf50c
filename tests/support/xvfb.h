// Helpers for running raysweep under an X server of the tests' own (Xvfb).
#pragma once

#include <chrono>
#include <string>

namespace tally::e2e {

// Where Xvfb is installed ("Xvfb" for a search of PATH if in neither place).
std::string xvfb_path();

// Reads the display number Xvfb writes to its -displayfd pipe once it is
// ready; the display's name (":N"), or empty if none came in time.
std::string read_xvfb_display(int ready_fd, std::chrono::milliseconds limit);

}  // namespace tally::e2e
