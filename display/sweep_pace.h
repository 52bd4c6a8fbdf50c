// The pace of the wipes on a screen that shows frames: every sweep is seen
// crossing in about a second, horizontal and vertical alike, frames go out
// at most at the given rate, and the program sleeps in between instead of
// drawing faster than anyone can see.
#pragma once

#include <chrono>

#include "display/graphics_display.h"

namespace tally {

class SweepPace {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SweepPace(Clock::duration frame_interval) : frame_interval_(frame_interval) {}

  // After each line: is a frame due now?
  bool line_drawn(const LineDrawn& line);
  // A frame went out now.
  void frame_shown();
  // Holds the caller back until the line just drawn is due on the pace.
  void wait_for_line() const;

 private:
  Clock::duration frame_interval_;
  Clock::time_point line_due_{};
  Clock::time_point next_frame_{};
  bool started_ = false;
};

}  // namespace tally
