#include "graphics/wipe_loop.h"

#include "base/stop.h"
#include "console/pc_colours.h"
#include "numeric/arithmetic.h"

namespace tally {

namespace {

// One sweep of the cycle: which lines, from where to where, and the colour
// the counter wraps to when it passes 15 before this sweep.
struct Sweep {
  LineDirection direction;
  float first_position;
  float last_position;
  float step;
  float wrap_colour;
};

// Top to bottom, left to right, bottom to top, right to left. The upward
// and leftward sweeps wrap to 1, not 0.
constexpr Sweep sweeps[] = {
    {LineDirection::horizontal, 1, 200, 1, 0},
    {LineDirection::vertical, 1, 640, 1, 0},
    {LineDirection::horizontal, 200, 1, -1, 1},
    {LineDirection::vertical, 640, 1, -1, 1},
};
constexpr int sweep_count = static_cast<int>(std::size(sweeps));

constexpr float highest_colour = white;
// Every line is given from 1 to 640 across or 1 to 200 down; clipping
// takes off the far end.
constexpr float first_given = 1;
constexpr float last_given_x = 640;
constexpr float last_given_y = 200;

bool past_last(const Sweep& sweep, float position) {
  return sweep.step > 0 ? position > sweep.last_position : position < sweep.last_position;
}

}  // namespace

LineDrawn WipeLoop::draw_next_line(GraphicsScreen& screen) {
  if (sweep_finished_) {
    sweep_index_ = (sweep_index_ + 1) % sweep_count;
    const Sweep& next = sweeps[sweep_index_];
    colour_counter_ = colour_counter_ + 1;
    if (colour_counter_ > highest_colour) colour_counter_ = next.wrap_colour;
    sweep_position_ = next.first_position;
    sweep_finished_ = false;
  }
  const Sweep& sweep = sweeps[sweep_index_];
  const float p = sweep_position_;
  const std::int16_t colour = to_int16(colour_counter_);
  if (sweep.direction == LineDirection::horizontal)
    screen.draw_line(first_given, p, last_given_x, p, colour);
  else
    screen.draw_line(p, first_given, p, last_given_y, colour);

  sweep_position_ = p + sweep.step;
  sweep_finished_ = past_last(sweep, sweep_position_);
  return {sweep_index_ + 1, p, colour, sweep.direction};
}

void start_raysweep(Console& console, GraphicsScreen& screen, GraphicsDisplay& display) {
  console.screen().set_colours(white, black, black);
  console.screen().clear_screen();
  // The cleared text screen reaches the terminal before the window opens,
  // so that a failure to open leaves it as the stop line finds it.
  console.present();
  open_graphics_screen(screen, display);
}

void wipe_loop(Console& console, GraphicsScreen& screen, GraphicsDisplay& display) {
  WipeLoop loop;
  for (;;) {
    const LineDrawn line = loop.draw_next_line(screen);
    display.line_drawn(screen, line);
    if (console.poll_key() == " ") end_program();
  }
}

void run_raysweep(Console& console, GraphicsScreen& screen, GraphicsDisplay& display) {
  start_raysweep(console, screen, display);
  wipe_loop(console, screen, display);
}

}  // namespace tally
