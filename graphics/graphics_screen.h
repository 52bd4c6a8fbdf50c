// GraphicsScreen: raysweep's 640 x 200, 16-colour pixel screen. A plain
// model of colour indexes; the window or the terminal picture shows it, the
// model itself knows nothing of how.
#pragma once

#include <array>
#include <cstdint>

#include "base/source_location.h"
#include "console/pc_colours.h"

namespace tally {

inline constexpr int graphics_width = 640;
inline constexpr int graphics_height = 200;
inline constexpr int graphics_colours = pc_colour_count;

// The fixed RGBI palette of the screen, by colour number: the PC's own.
inline constexpr const std::array<Rgb, graphics_colours>& graphics_palette = pc_palette;

class GraphicsScreen {
 public:
  using Pixels = std::array<std::uint8_t, graphics_width * graphics_height>;

  // The switch from the text screen: every pixel black. The border is black
  // and the clip rectangle the whole screen for good.
  void open();
  bool is_open() const { return open_; }

  // The solid line from (x1, y1) to (x2, y2), clipped to the screen. The
  // colour's low 8 bits are used, anything above 15 drawn as 15.
  // "Illegal function call" while the screen is not open, and for a
  // coordinate that is not a number or infinite (it has no pixel to round to).
  void draw_line(float x1, float y1, float x2, float y2, std::int16_t colour,
                 SourceLocation where = SourceLocation::current());

  int pixel(int x, int y) const { return pixels_[index(x, y)]; }
  const Pixels& pixels() const { return pixels_; }
  int border_colour() const { return 0; }

 private:
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * graphics_width + static_cast<std::size_t>(x);
  }
  void plot_line(int x1, int y1, int x2, int y2, std::uint8_t colour);

  Pixels pixels_{};
  bool open_ = false;
};

}  // namespace tally
