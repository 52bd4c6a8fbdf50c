/*
 * Merges pixel rectangles and fits the 4:3 picture into a surface, in integers.
 */
#include "graphics/picture_area.h"

#include <algorithm>

namespace tally {

PixelArea joined(const PixelArea& a, const PixelArea& b) {
  // An empty area's position must not stretch the result.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

PixelArea picture_place(int width, int height) {
  PixelArea picture{0, 0, width, height};
  // Cross-multiplied to avoid rounding: 1920 x 1080 gives 5760 > 4320, so height limits and width
  // becomes 1440, at x 240.
  if (width * picture_aspect_height > height * picture_aspect_width)
    picture.width = height * picture_aspect_width / picture_aspect_height;
  else
    picture.height = width * picture_aspect_height / picture_aspect_width;
  picture.x = (width - picture.width) / 2;
  picture.y = (height - picture.height) / 2;
  return picture;
}

}  // namespace tally
