#include "graphics/raysweep_icon.h"

#include <algorithm>
#include <cstddef>

#include "graphics/graphics_screen.h"
#include "graphics/wipe_loop.h"

namespace tally {

namespace {

// The frame: the third cycle's light green sweep halfway across its light
// blue one, so that the icon shows a wipe in motion.
constexpr int frame_sweep = 2;
constexpr std::int16_t frame_colour = 10;
constexpr float frame_position = 352;

GraphicsScreen wipes_frame() {
  GraphicsScreen screen;
  screen.open();
  WipeLoop loop;
  for (;;) {
    const LineDrawn line = loop.draw_next_line(screen);
    if (line.sweep == frame_sweep && line.colour == frame_colour &&
        line.sweep_position >= frame_position)
      return screen;
  }
}

// The icon: the 640 x 200 frame shown 4:3, each icon pixel the average of
// the screen pixels it covers, inside a bezel, on transparency.
std::vector<std::uint8_t> draw_icon(int size, const GraphicsScreen& screen) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  const int bezel = std::max(1, size / 32);
  const int width = size;
  const int height = size * 3 / 4;
  const int top = (size - height) / 2;
  constexpr int samples = 4;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at =
          (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4;
      const bool on_bezel = x < bezel || y < bezel || x >= width - bezel || y >= height - bezel;
      if (on_bezel) {
        rgba[at] = rgba[at + 1] = rgba[at + 2] = 0x30;
        rgba[at + 3] = 0xFF;
        continue;
      }
      int sum[3] = {0, 0, 0};
      const int inner_width = width - 2 * bezel;
      const int inner_height = height - 2 * bezel;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const int px = ((x - bezel) * samples + sx) * graphics_width / (inner_width * samples);
          const int py = ((y - bezel) * samples + sy) * graphics_height / (inner_height * samples);
          const Rgb colour = graphics_palette[static_cast<std::size_t>(screen.pixel(px, py))];
          sum[0] += colour.red;
          sum[1] += colour.green;
          sum[2] += colour.blue;
        }
      }
      for (int channel = 0; channel < 3; ++channel)
        rgba[at + static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(sum[channel] / (samples * samples));
      rgba[at + 3] = 0xFF;
    }
  }
  return rgba;
}

}  // namespace

std::vector<std::uint8_t> raysweep_icon_rgba(int size) { return draw_icon(size, wipes_frame()); }

}  // namespace tally
