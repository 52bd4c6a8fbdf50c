// raysweep on the web page: the wipes on the page's canvas, the space bar
// from the page's keyboard.
#include "web/browser_device.h"
#include "graphics/graphics_screen.h"
#include "graphics/wipe_loop.h"
#include "web/canvas_display.h"
#include "web/page_program.h"

int main() {
  tally::BrowserDevice device;
  tally::Console console(device, "RAYSWEEP");
  tally::GraphicsScreen screen;
  tally::CanvasDisplay canvas(device);
  return tally::run_on_page(console, [&] { tally::run_raysweep(console, screen, canvas); });
}
