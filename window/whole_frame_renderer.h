// The window benchmark's comparison (raysweep_counting --whole-frames, which
// hands it to the window presenter): every frame converts the whole screen
// into a texture and scales it into the whole window with SDL's software
// renderer, as the window presenter did before it kept to what changed.
// raysweep itself never makes one.
#pragma once

#include "graphics/graphics_screen.h"
#include "graphics/picture_area.h"
#include "window/window_painter.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tally {

class WholeFrameRenderer final : public WindowPainter {
 public:
  WholeFrameRenderer() = default;
  ~WholeFrameRenderer() override { close(); }
  WholeFrameRenderer(const WholeFrameRenderer&) = delete;
  WholeFrameRenderer& operator=(const WholeFrameRenderer&) = delete;

  // The renderer and its texture on the window: true with both.
  bool open(SDL_Window* window) override;
  void show_black() override;
  // The whole screen, whatever changed.
  bool present(const GraphicsScreen& screen, bool whole, const PixelArea& area) override;
  // Destroys the renderer and its texture.
  void close() override;
  void abandon() override;

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace tally
