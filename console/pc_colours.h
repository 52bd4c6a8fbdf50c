// The IBM PC's 16 colours: their numbers, as screens and the line drawing
// use them, and the RGBI palette they are shown in. One table for the text
// screen's terminal, raysweep's window and raysweep in a terminal alike.
#pragma once

#include <array>
#include <cstdint>

namespace tally {

// Plain enumerators, so that a screen reads set_colours(yellow, black).
enum PcColour : int {
  black = 0,
  blue = 1,
  green = 2,
  cyan = 3,
  red = 4,
  magenta = 5,
  brown = 6,
  light_grey = 7,
  dark_grey = 8,
  light_blue = 9,
  light_green = 10,
  light_cyan = 11,
  light_red = 12,
  light_magenta = 13,
  yellow = 14,
  white = 15,
};

inline constexpr int pc_colour_count = 16;
// A text foreground from 16 up is the colour 16 below it, blinking.
inline constexpr int blinking = 16;
// Colours 8 to 15 are 0 to 7 with the intensity bit.
inline constexpr int bright = 8;

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The fixed RGBI palette by colour number. Brown is the display's
// adjustment of dark yellow (its green halved), not dark yellow.
inline constexpr std::array<Rgb, pc_colour_count> pc_palette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The ANSI colour index (0-7 normal, 8-15 bright) that shows a PC colour on
// a terminal with 16 colours: the PC puts red and blue the other way round.
constexpr int pc_to_ansi_colour(int pc_colour) {
  constexpr int ansi_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return pc_colour < bright ? ansi_of[pc_colour] : bright + ansi_of[pc_colour - bright];
}

}  // namespace tally
