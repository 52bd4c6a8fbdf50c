/*
 * Paints each frame in full: the screen's palette indexes become ARGB pixels in a streaming
 * texture, which is then stretched over the picture's place in a window cleared to black. open
 * comes first, as the drawing methods use the renderer and texture it makes. close destroys both,
 * while abandon only drops the pointers.
 */
#include "window/whole_frame_renderer.h"

#include <SDL.h>

#include <cstdint>

namespace tally {

bool WholeFrameRenderer::open(SDL_Window* window) {
  // SDL's software renderer: what the presenter came to under Xvfb, where
  // OpenGL is done on the CPU.
  renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 graphics_width, graphics_height);
  return renderer_ != nullptr && texture_ != nullptr;
}

void WholeFrameRenderer::show_black() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

bool WholeFrameRenderer::present(const GraphicsScreen& screen, bool, const PixelArea&) {
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &locked, &pitch) == 0) {
    for (int y = 0; y < graphics_height; ++y) {
      // Rows are pitch bytes apart, which may be more than the 640 x 4 = 2560 bytes of one row's
      // pixels.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch);
      for (int x = 0; x < graphics_width; ++x) {
        const Rgb& colour = graphics_palette[static_cast<std::size_t>(screen.pixel(x, y))];
        // Alpha is always full: red 0xAA, green 0x55, blue 0 give 0xFFAA5500.
        row[x] = 0xFF000000u | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 |
                 colour.blue;
      }
    }
    SDL_UnlockTexture(texture_);
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PixelArea place = picture_place(width, height);
  const SDL_Rect picture{place.x, place.y, place.width, place.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  SDL_RenderPresent(renderer_);
  return true;
}

void WholeFrameRenderer::close() {
  // The texture goes first, since destroying a renderer frees its textures too.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  // Null pointers make a second close, such as the destructor's, do nothing.
  abandon();
}

void WholeFrameRenderer::abandon() {
  texture_ = nullptr;
  renderer_ = nullptr;
}

}  // namespace tally
