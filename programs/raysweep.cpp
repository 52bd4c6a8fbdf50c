// raysweep: colour wipes on a 640 x 200, 16-colour screen until the space
// bar is pressed: in a window on a desktop, else in the terminal
// ("raysweep --terminal" draws in the terminal in any case).
#include <cstdlib>

#include "base/command_line.h"
#include "console/program_end.h"
#include "terminal/terminal_device.h"
#include "terminal/terminal_fitness.h"
#include "terminal/unreadable_input.h"
#include "graphics/graphics_screen.h"
#include "programs/raysweep_variant.h"
#include "programs/raysweep_options.h"
#include "programs/surface_choice.h"
#include "picture/terminal_picture.h"
#include "window/window_presenter.h"
#include "graphics/wipe_loop.h"

int main(int argc, char* argv[]) {
  const tally::BuildSwitches build_switches = tally::take_build_switches(argc, argv);
  const tally::CommandLine command =
      tally::parse_command_line(tally::raysweep_options, argc, argv);
  if (!command.start) return tally::answer_command_line(command);
  const tally::TerminalProfile profile = tally::read_terminal_profile();
  // The terminal matters where the picture would go there: with --terminal,
  // or with no desktop named to open the window on.
  if (command.terminal || (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)) {
    tally::hint_when_no_terminal(tally::raysweep_options.name);
    if (tally::refuse_terminal_without_cursor_addressing(tally::raysweep_options.name, profile))
      return tally::unfit_terminal_status;
  }
  // Keys from the terminal even under nohup; with none, the window's keys
  // may still come.
  tally::read_keys_from_terminal_if_input_unreadable();
  // The terminal is taken once it is known where the picture goes.
  tally::TerminalDevice device(tally::TerminalStart::when_asked, profile);
  tally::Console console(device, "RAYSWEEP");
  tally::GraphicsScreen screen;
  tally::WindowPresenter window(console, tally::make_window_painter(build_switches));
  tally::DeviceGraphicsTerminal graphics_terminal(device);
  tally::TerminalGraphicsPresenter terminal(graphics_terminal);
  // --terminal: draw in this terminal even when a desktop is there.
  tally::SurfaceChoice surface(device, window, terminal, command.terminal);
  return tally::run_program(
      console, [&] { tally::run_raysweep(console, screen, surface); },
      [&] {
        window.close();
        tally::report_window(window);
      });
}
