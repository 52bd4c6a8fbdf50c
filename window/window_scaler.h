// The window's software scaler: the 640 x 200 screen drawn nearest-neighbour
// into the 4:3 picture of a window surface, the whole of it or only the
// pixels that an area of the screen shows.
#pragma once

#include "graphics/graphics_screen.h"
#include "graphics/picture_area.h"

struct SDL_Surface;

namespace tally {

// Draws the pixels of the screen area into a window surface of 32-, 24-,
// 16- or 8-bit pixels (the picture scaled nearest-neighbour into its place,
// each window pixel taking the screen pixel under its centre) and returns
// the window area that now shows it. With the whole screen as the area, the
// letterbox bars are painted black too and the area is the whole window.
PixelArea draw_picture(const GraphicsScreen& screen, const PixelArea& screen_area,
                       SDL_Surface& window_surface);

}  // namespace tally
