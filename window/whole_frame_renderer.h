// The window benchmark's comparison (raysweep_counting --whole-frames):
// every frame converts the whole screen into a texture and scales it into
// the whole window with SDL's software renderer, as the window presenter did
// before it kept to what changed. raysweep itself never opens one.
#pragma once

#include "graphics/graphics_screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace tally {

class WholeFrameRenderer {
 public:
  WholeFrameRenderer() = default;
  ~WholeFrameRenderer() { close(); }
  WholeFrameRenderer(const WholeFrameRenderer&) = delete;
  WholeFrameRenderer& operator=(const WholeFrameRenderer&) = delete;

  // The renderer and its texture on the window: true with both. Without
  // the renderer the window's own surface serves; a renderer without its
  // texture can show nothing.
  bool open(SDL_Window* window);
  // The renderer, not the window's surface, draws the window.
  bool is_open() const { return renderer_ != nullptr; }
  // The all-black window before the first line.
  void show_black();
  void present(const GraphicsScreen& screen);
  // Destroys the renderer and its texture.
  void close();
  // Lets go of them without a word to SDL, whose connection is dead.
  void abandon();

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace tally
