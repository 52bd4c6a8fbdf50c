// What draws the graphics screen into raysweep's window, behind one
// interface: the window presenter decides when a frame is shown and what of
// the screen it must show again; a painter puts those pixels in the window.
// raysweep paints the window's own surface, only the part that changed
// (SurfacePainter, below); the window benchmark's build supplies another
// (whole_frame_renderer.h) for its comparison.
#pragma once

#include "graphics/graphics_screen.h"
#include "graphics/picture_area.h"

struct SDL_Window;

namespace tally {

class WindowPainter {
 public:
  virtual ~WindowPainter() = default;

  // Takes the window, just opened: false when it cannot be drawn in.
  virtual bool open(SDL_Window* window) = 0;
  // The all-black window before the first line.
  virtual void show_black() = 0;
  // Shows the screen: all of it when whole (a new, resized or uncovered
  // window), else what the area of the screen shows. False when nothing
  // could be shown this time.
  virtual bool present(const GraphicsScreen& screen, bool whole, const PixelArea& area) = 0;
  // Lets go of what it made on the window, before the window goes.
  virtual void close() = 0;
  // Forgets it without a word to SDL, whose connection is dead.
  virtual void abandon() = 0;
};

// The window's own surface, scaled into in software (window_scaler.h): under
// X11 it goes to the screen as shared-memory images of just the rectangles
// named, with no renderer in between.
class SurfacePainter final : public WindowPainter {
 public:
  bool open(SDL_Window* window) override;
  void show_black() override;
  bool present(const GraphicsScreen& screen, bool whole, const PixelArea& area) override;
  void close() override { window_ = nullptr; }
  void abandon() override { window_ = nullptr; }

 private:
  SDL_Window* window_ = nullptr;
};

}  // namespace tally
