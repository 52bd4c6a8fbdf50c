// The window's software scaler: the nearest-neighbour scaling of the 640 x
// 200 screen into the window's surface, and that a frame drawing only the
// rows or columns drawn since the last one leaves the window exactly as a
// whole redraw would.
#include "window/window_scaler.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "graphics/graphics_screen.h"
#include "window/window_presenter.h"
#include "tests/support/pc_colours.h"

namespace tally {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface surface_of(int width, int height, std::uint32_t format) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 0, format), SDL_FreeSurface);
}

std::uint32_t pixel_value(const SDL_Surface& surface, int x, int y) {
  const int bytes = surface.format->BytesPerPixel;
  const auto* at = static_cast<const std::uint8_t*>(surface.pixels) +
                   static_cast<std::ptrdiff_t>(y) * surface.pitch + x * bytes;
  // The pixel's bytes are the value's low bytes in the machine's order.
  std::uint32_t value = 0;
  auto* low = reinterpret_cast<std::uint8_t*>(&value) + (std::endian::native == std::endian::big ? 4 - bytes : 0);
  std::memcpy(low, at, static_cast<std::size_t>(bytes));
  return value;
}

// A screen where every row and column differs from its neighbours: columns
// in colours stepping by 7, every third row drawn across them.
GraphicsScreen patterned_screen() {
  GraphicsScreen screen;
  screen.open();
  for (int x = 0; x < graphics_width; ++x)
    screen.draw_line(static_cast<float>(x), 0, static_cast<float>(x), 199,
                     static_cast<std::int16_t>(x * 7 % 16));
  for (int y = 0; y < graphics_height; y += 3)
    screen.draw_line(0, static_cast<float>(y), 639, static_cast<float>(y),
                     static_cast<std::int16_t>(y / 3 % 16));
  return screen;
}

// What a window pixel must show: black outside the picture, inside it the
// screen pixel under the window pixel's centre.
std::uint32_t expected_value(const GraphicsScreen& screen, const SDL_Surface& surface, int x, int y) {
  const PixelArea picture = picture_place(surface.w, surface.h);
  const bool inside = x >= picture.x && x < picture.x + picture.width && y >= picture.y &&
                      y < picture.y + picture.height;
  if (!inside) return SDL_MapRGB(surface.format, 0, 0, 0);
  const int source_x = static_cast<int>(std::floor((x - picture.x + 0.5) * 640 / picture.width));
  const int source_y = static_cast<int>(std::floor((y - picture.y + 0.5) * 200 / picture.height));
  const e2e::Pixel& colour = e2e::pc_screen_colours[screen.pixel(source_x, source_y)];
  return SDL_MapRGB(surface.format, static_cast<Uint8>(colour.red), static_cast<Uint8>(colour.green),
                    static_cast<Uint8>(colour.blue));
}

constexpr PixelArea whole_screen{0, 0, graphics_width, graphics_height};

struct SurfaceCase {
  int width, height;
  std::uint32_t format;
};
constexpr SurfaceCase surface_cases[] = {
    {1280, 960, SDL_PIXELFORMAT_XRGB8888},  {800, 600, SDL_PIXELFORMAT_ARGB8888},
    {1000, 500, SDL_PIXELFORMAT_XRGB8888},  {333, 700, SDL_PIXELFORMAT_XBGR8888},
    {1280, 960, SDL_PIXELFORMAT_RGB565},    {640, 480, SDL_PIXELFORMAT_RGB24},
};

std::string name_of(const SurfaceCase& c) {
  return std::to_string(c.width) + " x " + std::to_string(c.height) + " " +
         SDL_GetPixelFormatName(c.format);
}

TEST(DrawPicture, EveryWindowPixelIsTheScreenPixelUnderItsCentre) {
  const GraphicsScreen screen = patterned_screen();
  for (const SurfaceCase& c : surface_cases) {
    const Surface surface = surface_of(c.width, c.height, c.format);
    ASSERT_NE(surface, nullptr) << name_of(c);
    // Bars painted black even where something else was.
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 0x12, 0x34, 0x56));
    EXPECT_EQ(draw_picture(screen, whole_screen, *surface), (PixelArea{0, 0, c.width, c.height}))
        << name_of(c);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (pixel_value(*surface, x, y) != expected_value(screen, *surface, x, y) && wrong++ < 5)
          ADD_FAILURE() << name_of(c) << ": window pixel (" << x << ", " << y << ")";
  }
}

// The wipes' own lines: a band of rows or of columns in a new colour.
void draw_band(GraphicsScreen& screen, LineDirection direction, int first, int count,
               std::int16_t colour, PixelArea& drawn) {
  for (int p = first; p < first + count; ++p) {
    const float position = static_cast<float>(p);
    if (direction == LineDirection::horizontal)
      screen.draw_line(1, position, 640, position, colour);
    else
      screen.draw_line(position, 1, position, 200, colour);
    drawn = joined(drawn, area_of_line({1, position, colour, direction}));
  }
}

TEST(DrawPicture, DrawingWhatChangedLeavesTheWindowAsAWholeRedrawWould) {
  const struct {
    const char* name;
    LineDirection direction;
    int first, count;
  } bands[] = {
      {"rows 1 to 4", LineDirection::horizontal, 1, 4},
      {"rows 196 to 199", LineDirection::horizontal, 196, 4},
      {"rows 57 to 60", LineDirection::horizontal, 57, 4},
      {"columns 1 to 11", LineDirection::vertical, 1, 11},
      {"columns 300 to 310", LineDirection::vertical, 300, 11},
      {"columns 629 to 639", LineDirection::vertical, 629, 11},
  };
  for (const SurfaceCase& c : surface_cases)
    for (const auto& band : bands) {
      const std::string name = name_of(c) + ", " + band.name;
      GraphicsScreen screen = patterned_screen();
      const Surface surface = surface_of(c.width, c.height, c.format);
      const Surface before = surface_of(c.width, c.height, c.format);
      ASSERT_NE(surface, nullptr);
      draw_picture(screen, whole_screen, *surface);
      SDL_BlitSurface(surface.get(), nullptr, before.get(), nullptr);

      PixelArea drawn;
      draw_band(screen, band.direction, band.first, band.count, 14, drawn);
      const PixelArea shown = draw_picture(screen, drawn, *surface);

      // Every pixel as a whole redraw gives it; every one that changed is
      // inside the area handed on to the screen, which is inside the window.
      EXPECT_GE(shown.x, 0) << name;
      EXPECT_GE(shown.y, 0) << name;
      EXPECT_LE(shown.x + shown.width, c.width) << name;
      EXPECT_LE(shown.y + shown.height, c.height) << name;
      int wrong = 0;
      int changed = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          const std::uint32_t now = pixel_value(*surface, x, y);
          if (now != expected_value(screen, *surface, x, y) && wrong++ < 3)
            ADD_FAILURE() << name << ": window pixel (" << x << ", " << y << ") not redrawn";
          if (now == pixel_value(*before, x, y)) continue;
          ++changed;
          const bool in_shown = x >= shown.x && x < shown.x + shown.width && y >= shown.y &&
                                y < shown.y + shown.height;
          if (!in_shown && wrong++ < 3)
            ADD_FAILURE() << name << ": window pixel (" << x << ", " << y << ") changed outside "
                          << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
        }
      EXPECT_GT(changed, 0) << name << ": the band changed nothing in the window";
      // Only the band: at most its share of the picture and a pixel either side.
      const PixelArea picture = picture_place(c.width, c.height);
      if (band.direction == LineDirection::horizontal)
        EXPECT_LE(shown.height, band.count * picture.height / 200 + 2) << name;
      else
        EXPECT_LE(shown.width, band.count * picture.width / 640 + 2) << name;
    }
}

}  // namespace
}  // namespace tally
