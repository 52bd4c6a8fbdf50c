// The pace of the wipes on a screen that shows frames: every sweep is seen
// crossing in about a second, horizontal and vertical alike, frames go out
// at most at the given rate, and the program sleeps once a frame instead of
// drawing faster than anyone can see. The window and the terminal picture
// both keep this pace.
#pragma once

#include <chrono>
#include <optional>

#include "console/frame_time.h"
#include "graphics/graphics_display.h"

namespace tally {

class SweepPace {
 public:
  using Clock = std::chrono::steady_clock;

  // The pace where the display tells none.
  static constexpr Clock::duration usual_frame_interval = display_refresh_interval;

  explicit SweepPace(Clock::duration frame_interval = usual_frame_interval)
      : frame_interval_(frame_interval) {}

  // After each line: when to show the frame that holds it, or nothing while
  // the line is due before the next frame and goes out with it.
  std::optional<Clock::time_point> line_drawn(const LineDrawn& line);
  // A frame went out now: the next one is due a frame interval later.
  void frame_shown();
  // Sleeps until the time line_drawn gave, then the frame can be shown.
  static void wait_until(Clock::time_point show_at);

 private:
  Clock::duration frame_interval_;
  Clock::time_point line_due_{};  // when the line just drawn is due on the pace
  Clock::time_point next_frame_{};
  bool started_ = false;
};

}  // namespace tally
