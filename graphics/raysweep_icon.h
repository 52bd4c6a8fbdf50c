// raysweep's icon: one frame of the wipes, taken from the graphics screen
// model as the wipe loop leaves it mid-sweep, scaled to the picture's 4:3
// shape inside a dark bezel on a transparent square. The desktop's icon
// files (tools/render_icon) and the window's own icon are drawn from it.
#pragma once

#include <cstdint>
#include <vector>

namespace tally {

// The icon at size x size pixels, rows from the top, four bytes a pixel
// (red, green, blue, alpha).
std::vector<std::uint8_t> raysweep_icon_rgba(int size);

}  // namespace tally
