#include "web/canvas_display.h"

#include <emscripten.h>

EM_JS(void, page_show_canvas, (), { Module.page.showCanvas(); });

EM_JS(void, page_draw_picture, (const std::uint8_t* rgba, int width, int height, std::uint32_t lines), {
  Module.page.drawPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, lines);
});

namespace tally {

bool CanvasDisplay::open() {
  device_.hide_text_screen();
  page_show_canvas();
  return true;
}

void CanvasDisplay::line_drawn(const GraphicsScreen& screen, const LineDrawn& line) {
  ++lines_drawn_;
  const std::optional<SweepPace::Clock::time_point> show_at = pace_.line_drawn(line);
  if (!show_at) return;
  // At least one frame of the page's each time, so that the page draws and
  // takes keys between two pictures; more while the pace says not yet.
  do {
    wait_for_animation_frame();
  } while (SweepPace::Clock::now() < *show_at);

  const GraphicsScreen::Pixels& pixels = screen.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Rgb colour = graphics_palette[pixels[i]];
    rgba_[i * 4] = colour.red;
    rgba_[i * 4 + 1] = colour.green;
    rgba_[i * 4 + 2] = colour.blue;
    rgba_[i * 4 + 3] = 255;
  }
  page_draw_picture(rgba_.data(), graphics_width, graphics_height, lines_drawn_);
  pace_.frame_shown();
}

}  // namespace tally
