// The part of raysweep's main that differs between its two builds. raysweep
// links main_plain.cpp, which adds nothing. raysweep_counting, the build the
// window benchmark runs, links main_counting.cpp: its own --whole-frames
// switch (every frame presented whole, for the comparison with presenting
// what changed alone) and, once the window has closed, what the window showed
// written to the file RAYSWEEP_COUNTERS names.
#pragma once

namespace tally {

class WindowPresenter;

struct BuildSwitches {
  bool whole_frames = false;
};

// Takes the build's own switches off the front of the command line, before
// the program's options are read.
BuildSwitches take_build_switches(int& argc, char**& argv);

// Before the first frame.
void prepare_window(WindowPresenter& window, const BuildSwitches& switches);

// After the window has closed.
void report_window(const WindowPresenter& window);

}  // namespace tally
