// raysweep as users run it: no switches of the build's own, nothing reported.
#include "programs/raysweep_variant.h"

#include "window/window_painter.h"

namespace tally {

BuildSwitches take_build_switches(int&, char**&) { return {}; }

std::unique_ptr<WindowPainter> make_window_painter(const BuildSwitches&) {
  return std::make_unique<SurfacePainter>();
}

void report_window(const WindowPresenter&) {}

}  // namespace tally
