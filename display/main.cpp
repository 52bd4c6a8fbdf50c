// raysweep: colour wipes on a 640 x 200, 16-colour screen until the space
// bar is pressed: in a window on a desktop, else in the terminal
// ("raysweep --terminal" draws in the terminal in any case).
#include "base/command_line.h"
#include "console/program_end.h"
#include "console/terminal_device.h"
#include "display/graphics_screen.h"
#include "display/raysweep_options.h"
#include "display/surface_choice.h"
#include "display/terminal_picture.h"
#include "display/window_presenter.h"
#include "display/wipe_loop.h"

#ifdef RAYSWEEP_COUNTING
#include <cstdio>
#include <cstdlib>
#include <string_view>

// The benchmark's build only: what the window showed, written to the file
// RAYSWEEP_COUNTERS names when the program ends; and, with --whole-frames,
// every frame presented whole, for the comparison with what changed alone.
static void write_counters(const tally::WindowPresenter& window) {
  const char* path = std::getenv("RAYSWEEP_COUNTERS");
  if (path == nullptr || *path == '\0') return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return;
  std::fprintf(file, "lines %llu\nframes %llu\nseconds %.3f\n",
               static_cast<unsigned long long>(window.lines_shown()),
               static_cast<unsigned long long>(window.frames_presented()),
               window.time_open().count());
  std::fclose(file);
}
#endif

int main(int argc, char* argv[]) {
#ifdef RAYSWEEP_COUNTING
  // The benchmark's switch, taken off before the options are read.
  const bool whole_frames = argc > 1 && std::string_view(argv[1]) == "--whole-frames";
  if (whole_frames) {
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
#endif
  const tally::CommandLine command =
      tally::parse_command_line(tally::raysweep_options, argc, argv);
  if (!command.start) return tally::answer_command_line(command);
  // The terminal is taken once it is known where the picture goes.
  tally::TerminalDevice device(tally::TerminalStart::when_asked);
  tally::Console console(device, "RAYSWEEP");
  tally::GraphicsScreen screen;
  tally::WindowPresenter window(console);
  tally::TerminalGraphicsPresenter terminal(device);
  // --terminal: draw in this terminal even when a desktop is there.
  tally::SurfaceChoice surface(device, window, terminal, command.terminal);
#ifdef RAYSWEEP_COUNTING
  window.present_whole_frames(whole_frames);
#endif
  return tally::run_program(
      console, [&] { tally::run_raysweep(console, screen, surface); },
      [&] {
        window.close();
#ifdef RAYSWEEP_COUNTING
        write_counters(window);
#endif
      });
}
