/*
 * Draws the screen straight into the window's surface and has SDL send out either the whole window
 * or just the rectangle that changed. The surface is fetched anew for each drawing and never kept;
 * only the window pointer is, from open on.
 */
#include "window/window_painter.h"

#include <SDL.h>

#include "window/window_scaler.h"

namespace tally {

bool SurfacePainter::open(SDL_Window* window) {
  window_ = window;
  return window_ != nullptr && SDL_GetWindowSurface(window_) != nullptr;
}

void SurfacePainter::show_black() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
}

bool SurfacePainter::present(const GraphicsScreen& screen, bool whole, const PixelArea& area) {
  // The surface may be new (a resize): asked for again every frame.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (whole) {
    draw_picture(screen, {0, 0, graphics_width, graphics_height}, *surface);
    SDL_UpdateWindowSurface(window_);
    return true;
  }
  // area is in screen pixels, shown in window pixels after scaling.
  const PixelArea shown = draw_picture(screen, area, *surface);
  const SDL_Rect rectangle{shown.x, shown.y, shown.width, shown.height};
  if (!shown.empty()) SDL_UpdateWindowSurfaceRects(window_, &rectangle, 1);
  return true;
}

}  // namespace tally
