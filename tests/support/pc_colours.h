// The PC's 16 colours as the tests expect to see them, written out here once
// as the tests' own statement (the programs' table is console/pc_colours.h):
// the RGB a display shows for each colour number, the ANSI colour a
// 16-colour terminal shows it as, and the compare for pictures whose colours
// come back rounded.
#pragma once

#include <compare>
#include <cstdlib>

namespace tally::e2e {

// A colour as a picture read back shows it.
struct Pixel {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
  friend auto operator<=>(const Pixel&, const Pixel&) = default;
};

// The RGBI palette by colour number: the low intensity 0xAA, the high one
// adding 0x55, and brown (6) dark yellow with its green halved.
inline constexpr Pixel pc_screen_colours[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The ANSI colour (0-7, bright 8-15) that shows each PC colour: the PC
// numbers blue 1 and red 4, ANSI red 1 and blue 4.
inline constexpr int ansi_for_pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Sixel gives colours in whole percents: 0xAA is 67 %, which a terminal
// shows as 0xAB.
inline constexpr int sixel_colour_tolerance = 3;

// Each channel of the one within the tolerance of the other's.
inline bool within(const Pixel& shown, const Pixel& wanted, int tolerance) {
  return std::abs(shown.red - wanted.red) <= tolerance &&
         std::abs(shown.green - wanted.green) <= tolerance &&
         std::abs(shown.blue - wanted.blue) <= tolerance;
}

// The number of the PC colour shown (within the tolerance), or -1 for a
// colour that is none of them.
inline int pc_colour_number(const Pixel& shown, int tolerance = 0) {
  for (int number = 0; number < 16; ++number)
    if (within(shown, pc_screen_colours[number], tolerance)) return number;
  return -1;
}

}  // namespace tally::e2e
