// Where raysweep draws: a desktop display SDL can really open gets the
// window; otherwise the terminal (standard output, or the controlling
// terminal) gets the picture; with neither, the graphics screen cannot be
// shown. The terminal is taken only once this is settled, so that a
// display that never answers leaves it as it was (Ctrl+C still works).
#pragma once

#include "terminal/terminal_device.h"
#include "graphics/graphics_display.h"
#include "picture/terminal_picture.h"
#include "window/window_presenter.h"

namespace tally {

class SurfaceChoice : public GraphicsDisplay {
 public:
  // terminal_only: the terminal even when a desktop is there.
  SurfaceChoice(TerminalDevice& device, WindowPresenter& window, TerminalGraphicsPresenter& terminal,
                bool terminal_only);

  bool open() override;
  void line_drawn(const GraphicsScreen& screen, const LineDrawn& line) override;

 private:
  TerminalDevice& device_;
  WindowPresenter& window_;
  TerminalGraphicsPresenter& terminal_;
  bool terminal_only_;
  GraphicsDisplay* chosen_ = nullptr;
};

}  // namespace tally
