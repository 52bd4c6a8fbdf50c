// raysweep_counting, the window benchmark's build: --whole-frames, and the
// window's counters written out at the end.
#include "programs/raysweep_variant.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "window/whole_frame_renderer.h"
#include "window/window_painter.h"
#include "window/window_presenter.h"

namespace tally {

BuildSwitches take_build_switches(int& argc, char**& argv) {
  BuildSwitches switches;
  if (argc > 1 && std::string_view(argv[1]) == "--whole-frames") {
    switches.whole_frames = true;
    // The program's name moves up one place, so the options parser sees the
    // command line as raysweep would.
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  return switches;
}

std::unique_ptr<WindowPainter> make_window_painter(const BuildSwitches& switches) {
  if (switches.whole_frames) return std::make_unique<WholeFrameRenderer>();
  return std::make_unique<SurfacePainter>();
}

void report_window(const WindowPresenter& window) {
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

}  // namespace tally
