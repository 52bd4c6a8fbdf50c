// The part of raysweep's main that differs between its two builds. raysweep
// links raysweep_plain.cpp, which adds nothing. raysweep_counting, the build
// the window benchmark runs, links raysweep_counting.cpp: its own
// --whole-frames switch (every frame presented whole by its own painter, for
// the comparison with presenting what changed alone) and, once the window has
// closed, what the window showed written to the file RAYSWEEP_COUNTERS names.
#pragma once

#include <memory>

namespace tally {

class WindowPainter;
class WindowPresenter;

struct BuildSwitches {
  bool whole_frames = false;
};

// Takes the build's own switches off the front of the command line, before
// the program's options are read.
BuildSwitches take_build_switches(int& argc, char**& argv);

// What paints the window (window_painter.h).
std::unique_ptr<WindowPainter> make_window_painter(const BuildSwitches& switches);

// After the window has closed.
void report_window(const WindowPresenter& window);

}  // namespace tally
