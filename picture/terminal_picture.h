// raysweep's graphics screen drawn in a terminal, for when there is no
// desktop: the 640 x 200 pixels scaled nearest-neighbour to the largest
// 4:3 picture the terminal holds, centred on black, in the best way the
// terminal has (picture_choice.h). Only what changed since the last frame
// is sent; a resize or a return from suspension draws it all again.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/graphics_display.h"
#include "graphics/graphics_screen.h"
#include "picture/graphics_terminal.h"
#include "picture/picture_choice.h"
#include "picture/picture_encoder.h"
#include "graphics/sweep_pace.h"

namespace tally {

class TerminalGraphicsPresenter : public GraphicsDisplay {
 public:
  explicit TerminalGraphicsPresenter(GraphicsTerminal& terminal);

  // Takes the terminal, asks it what it can do, chooses the way of drawing
  // and clears the terminal to black. False when there is no terminal to
  // draw on.
  bool open() override;
  void line_drawn(const GraphicsScreen& screen, const LineDrawn& line) override;

  // Shows what changed of the screen since the last frame, now.
  void show(const GraphicsScreen& screen);
  PictureWay way() const { return way_; }
  const PixelArea& picture() const { return scaler_.picture(); }

 private:
  void lay_out();
  void erase(std::string& out);

  GraphicsTerminal& terminal_;
  PictureWay way_ = PictureWay::cells;
  std::unique_ptr<PictureEncoder> encoder_;
  SweepPace pace_;  // at the usual 60 frames a second: a terminal tells no refresh rate
  TerminalGeometry geometry_;
  PictureScaler scaler_;
  // The terminal's revision when the picture was last drawn whole.
  std::uint64_t terminal_revision_drawn_ = 0;
  GraphicsScreen::Pixels on_terminal_{};       // the model as the terminal shows it
  bool picture_stale_ = true;
  bool erased_once_ = false;
};

}  // namespace tally
