// raysweep: colour wipes on a 640 x 200, 16-colour screen in a window until
// the space bar is pressed.
#include "console/keyboard.h"
#include "console/terminal_device.h"
#include "display/graphics_screen.h"
#include "display/window_presenter.h"
#include "display/wipe_loop.h"
#include "numeric/stop.h"

int main() {
  tally::TerminalDevice device;
  tally::Console console(device, "RAYSWEEP");
  tally::GraphicsScreen screen;
  tally::WindowPresenter window(console);
  try {
    tally::run_raysweep(console, screen, window);
  } catch (const tally::ProgramStop& stop) {
    // The window goes first: the end returns to the text screen alone.
    window.close();
    return tally::finish_program(console, stop);
  }
}
