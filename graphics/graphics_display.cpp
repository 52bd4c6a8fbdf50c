/*
 * Opens the display first, so a refusal stops before the screen's pixels are cleared.
 */
#include "graphics/graphics_display.h"

#include "base/stop.h"

namespace tally {

void open_graphics_screen(GraphicsScreen& screen, GraphicsDisplay& display,
                          SourceLocation where) {
  if (!display.open()) error_stop(illegal_function_call, where);
  screen.open();
}

}  // namespace tally
