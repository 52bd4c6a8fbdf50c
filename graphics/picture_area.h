// Rectangles of pixels, where the 4:3 picture lies in a surface and which
// screen pixel each of its pixels shows: shared by the window and the
// terminal, which place and scale the picture the same way.
#pragma once

#include <cstdint>

namespace tally {

// The picture keeps the 4:3 shape of the monitor the screen was made for.
inline constexpr int picture_aspect_width = 4;
inline constexpr int picture_aspect_height = 3;

// A rectangle of pixels, of the screen, a window or a terminal.
struct PixelArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const PixelArea&, const PixelArea&) = default;
};

// The smallest area holding both.
PixelArea joined(const PixelArea& a, const PixelArea& b);

// Where the picture lies in a surface of the size: the largest 4:3 area
// that fits, centred.
PixelArea picture_place(int width, int height);

// Nearest-neighbour scaling along one axis: which of source_length pixels
// lies under the centre of pixel `at` of the scaled length.
inline int source_under(int at, int length, int source_length) {
  return static_cast<int>((2 * static_cast<std::int64_t>(at) + 1) * source_length /
                          (2 * static_cast<std::int64_t>(length)));
}

}  // namespace tally
