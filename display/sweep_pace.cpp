#include "display/sweep_pace.h"

#include <thread>

#include "display/graphics_screen.h"

namespace tally {

namespace {

// A row takes 1/200 s, a column 1/640 s.
constexpr std::chrono::nanoseconds sweep_time = std::chrono::seconds(1);
constexpr std::chrono::nanoseconds row_time = sweep_time / graphics_height;
constexpr std::chrono::nanoseconds column_time = sweep_time / graphics_width;
// Behind the pace by more than this (the machine was busy, the terminal
// slow to take the output): go on from here rather than race to catch up.
constexpr std::chrono::milliseconds largest_lag(100);

}  // namespace

bool SweepPace::line_drawn(const LineDrawn& line) {
  const Clock::time_point now = Clock::now();
  if (!started_) {
    line_due_ = now;
    next_frame_ = now;
    started_ = true;
  }
  line_due_ += line.direction == LineDirection::horizontal ? row_time : column_time;
  if (line_due_ + largest_lag < now) line_due_ = now - largest_lag;
  return now >= next_frame_;
}

void SweepPace::frame_shown() { next_frame_ = Clock::now() + frame_interval_; }

void SweepPace::wait_for_line() const {
  if (line_due_ > Clock::now()) std::this_thread::sleep_until(line_due_);
}

}  // namespace tally
