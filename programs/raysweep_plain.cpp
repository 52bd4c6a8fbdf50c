// raysweep as users run it: no switches of the build's own, nothing reported.
#include "programs/raysweep_variant.h"

namespace tally {

BuildSwitches take_build_switches(int&, char**&) { return {}; }

void prepare_window(WindowPresenter&, const BuildSwitches&) {}

void report_window(const WindowPresenter&) {}

}  // namespace tally
