// The terminal's size in cells and, where the terminal tells, in pixels:
// what the device reads (TIOCGWINSZ), and all that the picture's encoders
// need to know of the terminal they draw on.
#pragma once

namespace tally {

struct TerminalGeometry {
  int rows = 0;
  int columns = 0;
  int pixel_width = 0;
  int pixel_height = 0;
  friend bool operator==(const TerminalGeometry&, const TerminalGeometry&) = default;
};

}  // namespace tally
