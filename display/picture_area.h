// Rectangles of pixels and where the 4:3 picture lies in a surface: shared
// by the window and the terminal, which place the picture the same way.
#pragma once

namespace tally {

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

}  // namespace tally
