// raysweep's own behaviour: the start-up on the text console, then the wipe
// loop, four sweeps of solid lines one colour each, for ever, until a space
// arrives from the keyboard.
#pragma once

#include "console/console.h"
#include "graphics/graphics_display.h"
#include "graphics/graphics_screen.h"

namespace tally {

// The loop as a state machine, one line per step, so that the sequence of
// lines and colours can be followed without a window.
class WipeLoop {
 public:
  // Draws the next line of the endless sequence (with the colour step that
  // precedes each sweep) and says which it was.
  LineDrawn draw_next_line(GraphicsScreen& screen);

  float colour_counter() const { return colour_counter_; }

 private:
  int sweep_index_ = -1;  // into the sweep table; none begun yet
  bool sweep_finished_ = true;
  float sweep_position_ = 0;
  float colour_counter_ = 0;
};

// Start-up: white on black, the text screen cleared, the graphics screen
// opened (or the "Illegal function call" stop).
void start_raysweep(Console& console, GraphicsScreen& screen, GraphicsDisplay& display);

// Line after line, each shown and followed by a key poll; a space ends the
// program (end_program), every other key is dropped.
[[noreturn]] void wipe_loop(Console& console, GraphicsScreen& screen, GraphicsDisplay& display);

// The whole program between the console's start and its end sequence.
[[noreturn]] void run_raysweep(Console& console, GraphicsScreen& screen, GraphicsDisplay& display);

}  // namespace tally
