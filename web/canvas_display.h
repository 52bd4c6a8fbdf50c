// raysweep's graphics screen on the page's canvas: the 640 x 200 picture in
// the PC palette, which the page scales to 4:3 with nearest-neighbour
// sampling; frames go out on the page's own frame clock
// (requestAnimationFrame) at the pace of one sweep a second.
#pragma once

#include <array>
#include <cstdint>

#include "web/browser_device.h"
#include "graphics/graphics_display.h"
#include "graphics/sweep_pace.h"

namespace tally {

class CanvasDisplay : public GraphicsDisplay {
 public:
  explicit CanvasDisplay(BrowserDevice& device) : device_(device) {}

  bool open() override;
  void line_drawn(const GraphicsScreen& screen, const LineDrawn& line) override;

 private:
  BrowserDevice& device_;
  SweepPace pace_;
  // The picture as the canvas takes it: red, green, blue, alpha per pixel.
  std::array<std::uint8_t, graphics_width * graphics_height * 4> rgba_{};
  // Lines drawn so far; the page keeps the count of the frame it shows, so
  // that what the canvas shows can be compared with the wipes' own.
  std::uint32_t lines_drawn_ = 0;
};

}  // namespace tally
