// Where raysweep's graphics screen is shown: the seam between the wipe loop
// and the platform. The window presenter and the terminal picture are the
// real ones (SurfaceChoice picks one of them); tests put a recorder in their
// place.
#pragma once

#include <cstdint>

#include "base/source_location.h"
#include "graphics/graphics_screen.h"

namespace tally {

enum class LineDirection { horizontal, vertical };

// What the wipe loop has just drawn.
struct LineDrawn {
  int sweep = 0;              // 1 to 4 within the cycle
  float sweep_position = 0;   // the row or column given to draw_line
  std::int16_t colour = 0;
  LineDirection direction = LineDirection::horizontal;
};

class GraphicsDisplay {
 public:
  virtual ~GraphicsDisplay() = default;

  // Puts the graphics screen in front of the user. False when this display
  // cannot show a 640 x 200, 16-colour screen.
  virtual bool open() = 0;

  // Called after every line, before the key poll: shows the new line, takes
  // the display's own keys into the console, and may hold the caller back
  // to pace the wipes.
  virtual void line_drawn(const GraphicsScreen& screen, const LineDrawn& line) = 0;
};

// The switch from the text screen to the graphics screen, all black.
// "Illegal function call" when the display cannot show it; then no pixel
// is drawn and the text screen stays as it was.
void open_graphics_screen(GraphicsScreen& screen, GraphicsDisplay& display,
                          SourceLocation where = SourceLocation::current());

}  // namespace tally
