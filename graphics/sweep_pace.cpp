#include "graphics/sweep_pace.h"

#include <algorithm>
#include <thread>

#include "graphics/graphics_screen.h"

namespace tally {

namespace {

// A row takes 1/200 s, a column 1/640 s.
constexpr std::chrono::nanoseconds sweep_time = std::chrono::seconds(1);
constexpr std::chrono::nanoseconds row_time = sweep_time / graphics_height;
constexpr std::chrono::nanoseconds column_time = sweep_time / graphics_width;
// Behind the pace by more than this (the machine was busy, the window was
// dragged, the terminal slow to take the output): go on from here rather
// than race to catch up.
constexpr std::chrono::milliseconds largest_lag(100);

}  // namespace

std::optional<SweepPace::Clock::time_point> SweepPace::line_drawn(const LineDrawn& line) {
  const Clock::time_point now = Clock::now();
  const Clock::duration line_time =
      line.direction == LineDirection::horizontal ? row_time : column_time;
  if (!started_) {
    line_due_ = now;
    next_frame_ = now;
    started_ = true;
  }
  line_due_ += line_time;
  if (line_due_ + largest_lag < now) line_due_ = now - largest_lag;

  // Lines due before the next frame are drawn at once and shown together.
  if (line_due_ <= next_frame_ && now < next_frame_) return std::nullopt;
  // This one belongs to a later frame: shown then, and not before its turn.
  return std::max(next_frame_, line_due_ - line_time);
}

void SweepPace::frame_shown() {
  const Clock::time_point shown = Clock::now();
  next_frame_ += frame_interval_;
  if (next_frame_ <= shown) next_frame_ = shown + frame_interval_;
}

void SweepPace::wait_until(Clock::time_point show_at) {
  if (show_at > Clock::now()) std::this_thread::sleep_until(show_at);
}

}  // namespace tally
