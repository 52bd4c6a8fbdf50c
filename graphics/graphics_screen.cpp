#include "graphics/graphics_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/stop.h"

namespace tally {

namespace {

constexpr double last_x = graphics_width - 1;
constexpr double last_y = graphics_height - 1;

// Cohen-Sutherland region codes.
enum Region : int { left_of = 1, right_of = 2, above = 4, below = 8 };

int region_of(double x, double y) {
  int code = 0;
  if (x < 0) code |= left_of;
  if (x > last_x) code |= right_of;
  if (y < 0) code |= above;
  if (y > last_y) code |= below;
  return code;
}

struct Point {
  double x;
  double y;
};

// Moves outside endpoints along the line onto the boundary their code names
// (left, right, top, bottom, in that order) until the line lies inside or
// is seen to lie wholly outside. False: nothing of the line is on screen.
bool clip_to_screen(Point& a, Point& b) {
  int code_a = region_of(a.x, a.y);
  int code_b = region_of(b.x, b.y);
  // Each pass settles one boundary of one endpoint, so four passes suffice;
  // the bound only guards against a surprise.
  for (int pass = 0; pass < 8; ++pass) {
    if ((code_a | code_b) == 0) return true;
    if ((code_a & code_b) != 0) return false;
    const bool move_a = code_a != 0;
    const int code = move_a ? code_a : code_b;
    // A boundary is only crossed when the other end lies beyond it, so the
    // divisor is never 0 here.
    Point moved{};
    if (code & left_of) {
      moved = {0, a.y + (b.y - a.y) * (0 - a.x) / (b.x - a.x)};
    } else if (code & right_of) {
      moved = {last_x, a.y + (b.y - a.y) * (last_x - a.x) / (b.x - a.x)};
    } else if (code & above) {
      moved = {a.x + (b.x - a.x) * (0 - a.y) / (b.y - a.y), 0};
    } else {
      moved = {a.x + (b.x - a.x) * (last_y - a.y) / (b.y - a.y), last_y};
    }
    // Stay on the pixel grid: the crossing of a sloped line falls between pixels.
    moved.x = std::nearbyint(moved.x);
    moved.y = std::nearbyint(moved.y);
    if (move_a) {
      a = moved;
      code_a = region_of(a.x, a.y);
    } else {
      b = moved;
      code_b = region_of(b.x, b.y);
    }
  }
  return false;
}

}  // namespace

void GraphicsScreen::open() {
  pixels_.fill(0);
  open_ = true;
}

void GraphicsScreen::draw_line(float x1, float y1, float x2, float y2, std::int16_t colour,
                               SourceLocation where) {
  if (!open_) error_stop(illegal_function_call, where);
  for (const float coordinate : {x1, y1, x2, y2})
    if (!std::isfinite(coordinate)) error_stop(illegal_function_call, where);

  const auto low_bits = static_cast<std::uint8_t>(colour);
  const auto drawn_colour = static_cast<std::uint8_t>(std::min<int>(low_bits, graphics_colours - 1));

  // Nearest integer, ties to even (the default rounding mode).
  Point a{std::nearbyint(static_cast<double>(x1)), std::nearbyint(static_cast<double>(y1))};
  Point b{std::nearbyint(static_cast<double>(x2)), std::nearbyint(static_cast<double>(y2))};
  if (!clip_to_screen(a, b)) return;
  plot_line(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
            static_cast<int>(b.y), drawn_colour);
}

void GraphicsScreen::plot_line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (y1 == y2) {
    const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(index(0, y1));
    std::fill(row + std::min(x1, x2), row + std::max(x1, x2) + 1, colour);
    return;
  }
  if (x1 == x2) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) pixels_[index(x1, y)] = colour;
    return;
  }
  // Sloped lines: the wipes never draw them, but a line is a line (Bresenham).
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1;
  const int step_y = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (int x = x1, y = y1;;) {
    pixels_[index(x, y)] = colour;
    if (x == x2 && y == y2) break;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      y += step_y;
    }
  }
}

}  // namespace tally
