// Pictures as the tests state them: where a 4:3 picture must lie in a
// surface, and an image of all 16 colours to draw.
#pragma once

#include <cstdint>
#include <vector>

namespace tally::e2e {

// Where a 4:3 picture lies in a surface of width x height: as large as fits,
// centred. Area is any rectangle of x, y, width and height.
template <typename Area>
Area four_by_three_place(int width, int height) {
  Area place{0, 0, width, height};
  if (width * 3 > height * 4) place.width = height * 4 / 3;
  else place.height = width * 3 / 4;
  place.x = (width - place.width) / 2;
  place.y = (height - place.height) / 2;
  return place;
}

// An image using all 16 colours in blocks, stripes and single pixels: a
// colour number a pixel, row by row.
inline std::vector<std::uint8_t> sixteen_colour_image(int width, int height) {
  std::vector<std::uint8_t> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      colours.push_back(static_cast<std::uint8_t>((x / 5 + y / 3 + (x * y) % 7) % 16));
  return colours;
}

}  // namespace tally::e2e
