// The window that shows raysweep's graphics screen: an SDL2 window titled
// "raysweep", as large a 4:3 window as fits the display (1280 x 960 at
// most), the 640 x 200 pixels scaled nearest-neighbour to a 4:3 picture
// letterboxed in black, resizable. It paces the wipes so that every sweep is
// seen crossing the screen in about a second, presents at most once per
// display refresh, and then only the rows or columns drawn since the last
// frame, sleeping in between; and it hands the window's keys to the console.
// Closing the window, or losing the X server, ends the program in order.
//
// With the tone (console/tone.cpp), the only parts of the programs that
// know SDL; both keep it quiet through console/sdl_quiet.h. The only part
// that knows Xlib, for the X server's loss.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "console/console.h"
#include "display/graphics_display.h"
#include "display/picture_area.h"
#include "display/sweep_pace.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace tally {

// The key text of a key pressed in the window (SDL key code and modifier
// state), or nothing for a key that has no key text of its own (Shift
// alone, for example).
std::optional<Text> window_key_text(std::int32_t key_code, std::uint16_t modifiers);

// Turns the window's key presses and typed text into key texts for the
// console, one key per press. Characters such as punctuation or Shift with
// a digit are known only from the text the press types, which follows the
// press; a press already taken as a character key does not count again
// through its text.
class WindowKeyReader {
 public:
  void key_pressed(std::int32_t key_code, std::uint16_t modifiers, Console& console);
  void text_typed(std::string_view utf8, Console& console);

 private:
  bool text_already_taken_ = false;
};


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


// Draws the pixels of the screen area into a window surface of 32-, 24-,
// 16- or 8-bit pixels (the picture scaled nearest-neighbour into its place,
// each window pixel taking the screen pixel under its centre) and returns
// the window area that now shows it. With the whole screen as the area, the
// letterbox bars are painted black too and the area is the whole window.
PixelArea draw_picture(const GraphicsScreen& screen, const PixelArea& screen_area,
                       SDL_Surface& window_surface);

class WindowPresenter : public GraphicsDisplay {
 public:
  // Keys pressed in the window go into the console's queue.
  explicit WindowPresenter(Console& console);
  ~WindowPresenter() override;
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  bool open() override;
  void line_drawn(const GraphicsScreen& screen, const LineDrawn& line) override;

  // The window goes away; the text screen is all that is left. Safe to call
  // more than once, and when the window never opened.
  void close();

  // The benchmark's comparison, before open: every frame converts the whole
  // screen into a texture and scales it into the whole window with SDL's
  // software renderer, as the presenter did before it kept to what changed.
  void present_whole_frames(bool whole) { whole_frames_ = whole; }

  std::uint64_t frames_presented() const { return frames_presented_; }
  std::uint64_t lines_shown() const { return lines_shown_; }
  // How long the window was open, once it has closed.
  std::chrono::duration<double> time_open() const { return closed_at_ - opened_at_; }

 private:
  using Clock = std::chrono::steady_clock;

  void open_window();
  void fit_window_to_room(const SDL_Rect& room);
  void watch_display();
  void take_events();
  void present(const GraphicsScreen& screen);
  void open_whole_frame_renderer();
  void present_whole_frame(const GraphicsScreen& screen);
  void end_if_display_lost();

  Console& console_;
  WindowKeyReader keys_;
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  bool watching_display_ = false;  // our X error handlers are in place
  bool whole_frames_ = false;
  SDL_Renderer* renderer_ = nullptr;  // the whole-frame comparison's
  SDL_Texture* texture_ = nullptr;

  SweepPace pace_;
  Clock::time_point opened_at_{};
  Clock::time_point closed_at_{};
  bool picture_stale_ = true;  // new, resized or uncovered: the whole window is shown again
  PixelArea drawn_{};          // what the lines since the last frame drew

  std::uint64_t frames_presented_ = 0;
  std::uint64_t lines_shown_ = 0;
};

}  // namespace tally
