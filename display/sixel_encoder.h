// The picture as sixel images (xterm -ti vt340, foot, mlterm, WezTerm, VTE):
// DCS P1 ; P2 ; P3 q, six-pixel bands of colour registers, ST.
#pragma once

#include <string_view>

namespace tally::sixel {

// A 4 among the primary device attributes: the terminal draws sixel.
inline constexpr int device_attribute = 4;
// P2 = 1 leaves pixels no colour sets as they were, so every image may be a
// part of the picture drawn over the rest.
inline constexpr std::string_view image_start = "\x1bP0;1;0q";

}  // namespace tally::sixel
