// The window that shows raysweep's graphics screen: an SDL2 window titled
// "raysweep", as large a 4:3 window as fits the display (1280 x 960 at
// most), the 640 x 200 pixels scaled nearest-neighbour to a 4:3 picture
// letterboxed in black, resizable. It paces the wipes so that every sweep is
// seen crossing the screen in about a second, presents at most once per
// display refresh, and then only the rows or columns drawn since the last
// frame, sleeping in between; and it hands the window's keys to the console.
// Closing the window, or losing the X server, ends the program in order.
//
// Its parts beside it: the keys (window_keys.h), what paints the window
// (window_painter.h: the window's surface through the software scaler,
// window_scaler.h), the X server's loss (x_server_watch.h). SDL's headers
// are included by their sources and, in the console, by the tone and the
// silencer of SDL's messages (sdl/tone.cpp, sdl/sdl_quiet.*) alone;
// Xlib's by x_server_watch.cpp alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "graphics/graphics_display.h"
#include "graphics/picture_area.h"
#include "graphics/sweep_pace.h"
#include "window/window_keys.h"
#include "window/window_painter.h"
#include "window/x_server_watch.h"

struct SDL_Window;
struct SDL_Rect;

namespace tally {

// The pixels of the screen that the line can have changed: its row or
// column across the whole screen (either neighbour of a position between
// two), nothing when it lies off the screen.
PixelArea area_of_line(const LineDrawn& line);

// The size the window opens at: the largest 4:3 size up to 1280 x 960 within
// the room the display has for it.
struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
WindowSize window_size_for(int room_width, int room_height);

class WindowPresenter : public GraphicsDisplay {
 public:
  // Keys pressed in the window go into the console's queue. The window's
  // own surface paints it unless painter says otherwise.
  explicit WindowPresenter(Console& console,
                           std::unique_ptr<WindowPainter> painter = std::make_unique<SurfacePainter>());
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  bool open() override;
  void line_drawn(const GraphicsScreen& screen, const LineDrawn& line) override;

  // The window goes away; the text screen is all that is left. Safe to call
  // more than once, and when the window never opened.
  void close();

  std::uint64_t frames_presented() const { return frames_presented_; }
  std::uint64_t lines_shown() const { return lines_shown_; }
  // How long the window was open, once it has closed.
  std::chrono::duration<double> time_open() const { return closed_at_ - opened_at_; }

 private:
  using Clock = std::chrono::steady_clock;

  void open_window();
  void fit_window_to_room(const SDL_Rect& room);
  void take_events();
  void present(const GraphicsScreen& screen);
  void end_if_display_lost();

  Console& console_;
  WindowKeyReader keys_;
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  XServerWatch x_server_;
  std::unique_ptr<WindowPainter> painter_;

  SweepPace pace_;
  Clock::time_point opened_at_{};
  Clock::time_point closed_at_{};
  bool picture_stale_ = true;  // new, resized or uncovered: the whole window is shown again
  PixelArea drawn_{};          // what the lines since the last frame drew

  std::uint64_t frames_presented_ = 0;
  std::uint64_t lines_shown_ = 0;
};

}  // namespace tally
