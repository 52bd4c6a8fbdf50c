#include "window/window_scaler.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace tally {

namespace {

// The first pixel along a scaled axis (given as its table of sources) whose
// source is at or past the screen coordinate.
int first_showing(const std::vector<int>& sources, int coordinate) {
  return static_cast<int>(std::lower_bound(sources.begin(), sources.end(), coordinate) -
                          sources.begin());
}

// For each pixel along a window axis of the length, the screen coordinate
// under its centre.
std::vector<int> sources_along(int length, int screen_length) {
  std::vector<int> sources(static_cast<std::size_t>(std::max(length, 0)));
  for (std::size_t i = 0; i < sources.size(); ++i)
    sources[i] = source_under(static_cast<int>(i), length, screen_length);
  return sources;
}

template <typename PixelValue>
void store(std::uint8_t* at, std::uint32_t value) {
  const auto pixel = static_cast<PixelValue>(value);
  std::memcpy(at, &pixel, sizeof pixel);
}

// A pixel value as SDL_MapRGB gives it, its low three bytes in the
// machine's byte order (as SDL stores a three-byte pixel): on a big-endian
// machine they are the last three of the four.
void store_three_bytes(std::uint8_t* at, std::uint32_t value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  std::memcpy(at, bytes + (std::endian::native == std::endian::big ? 1 : 0), 3);
}

// The window pixels of the area, each from the screen pixel under its centre.
template <void (*Store)(std::uint8_t*, std::uint32_t), int bytes_per_pixel>
void scale_into(const GraphicsScreen& screen, const PixelArea& window_area,
                const PixelArea& picture, const std::vector<int>& column_sources,
                const std::vector<int>& row_sources,
                const std::uint32_t (&colours)[graphics_colours], SDL_Surface& surface) {
  auto* base = static_cast<std::uint8_t*>(surface.pixels);
  const GraphicsScreen::Pixels& pixels = screen.pixels();
  const std::size_t row_bytes = static_cast<std::size_t>(window_area.width) * bytes_per_pixel;
  for (int y = window_area.y; y < window_area.y + window_area.height; ++y) {
    const int source_y = row_sources[static_cast<std::size_t>(y - picture.y)];
    std::uint8_t* out = base + static_cast<std::ptrdiff_t>(y) * surface.pitch +
                        static_cast<std::ptrdiff_t>(window_area.x) * bytes_per_pixel;
    // A row from the same screen row as the one above is a copy of it.
    if (y > window_area.y && row_sources[static_cast<std::size_t>(y - 1 - picture.y)] == source_y) {
      std::memcpy(out, out - surface.pitch, row_bytes);
      continue;
    }
    const std::uint8_t* source_row = pixels.data() + static_cast<std::ptrdiff_t>(source_y) * graphics_width;
    for (int x = window_area.x; x < window_area.x + window_area.width; ++x, out += bytes_per_pixel)
      Store(out, colours[source_row[column_sources[static_cast<std::size_t>(x - picture.x)]]]);
  }
}

}  // namespace

PixelArea draw_picture(const GraphicsScreen& screen, const PixelArea& screen_area,
                       SDL_Surface& window_surface) {
  const bool whole_screen = screen_area == PixelArea{0, 0, graphics_width, graphics_height};
  const std::uint32_t black = SDL_MapRGB(window_surface.format, 0, 0, 0);
  if (whole_screen) SDL_FillRect(&window_surface, nullptr, black);
  const PixelArea whole_window{0, 0, window_surface.w, window_surface.h};
  const PixelArea picture = picture_place(window_surface.w, window_surface.h);
  if (picture.empty()) return whole_screen ? whole_window : PixelArea{};

  const std::vector<int> column_sources = sources_along(picture.width, graphics_width);
  const std::vector<int> row_sources = sources_along(picture.height, graphics_height);
  const int left = std::clamp(screen_area.x, 0, graphics_width);
  const int right = std::clamp(screen_area.x + screen_area.width, left, graphics_width);
  const int top = std::clamp(screen_area.y, 0, graphics_height);
  const int bottom = std::clamp(screen_area.y + screen_area.height, top, graphics_height);
  const int window_left = picture.x + first_showing(column_sources, left);
  const int window_top = picture.y + first_showing(row_sources, top);
  const PixelArea window_area{window_left, window_top,
                              picture.x + first_showing(column_sources, right) - window_left,
                              picture.y + first_showing(row_sources, bottom) - window_top};
  if (window_area.empty()) return whole_screen ? whole_window : PixelArea{};

  std::uint32_t colours[graphics_colours];
  for (int index = 0; index < graphics_colours; ++index) {
    const Rgb& colour = graphics_palette[static_cast<std::size_t>(index)];
    colours[index] = SDL_MapRGB(window_surface.format, colour.red, colour.green, colour.blue);
  }
  const bool lock = SDL_MUSTLOCK(&window_surface);
  if (lock && SDL_LockSurface(&window_surface) != 0) return {};
  const auto scale = [&](auto scaler) {
    scaler(screen, window_area, picture, column_sources, row_sources, colours, window_surface);
  };
  switch (window_surface.format->BytesPerPixel) {
    case 4: scale(scale_into<store<std::uint32_t>, 4>); break;
    case 3: scale(scale_into<store_three_bytes, 3>); break;
    case 2: scale(scale_into<store<std::uint16_t>, 2>); break;
    default: scale(scale_into<store<std::uint8_t>, 1>); break;
  }
  if (lock) SDL_UnlockSurface(&window_surface);
  return whole_screen ? whole_window : window_area;
}

}  // namespace tally
