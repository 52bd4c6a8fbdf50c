// The window that shows raysweep's graphics screen: an SDL2 window titled
// "raysweep", the 640 x 200 pixels scaled nearest-neighbour to a 4:3
// picture (1280 x 960 at first, resizable, letterboxed in black). It paces
// the wipes so that every sweep is seen crossing the screen in about a
// second, presents at most at the display's refresh and sleeps in between,
// and hands the window's keys to the console. Closing the window ends the
// program in order.
//
// With the tone (console/tone.cpp), the only parts of the programs that
// know SDL; both keep it quiet through console/sdl_quiet.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "console/console.h"
#include "display/graphics_display.h"

struct SDL_Window;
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

  std::uint64_t frames_presented() const { return frames_presented_; }
  std::uint64_t lines_shown() const { return lines_shown_; }
  // How long the window was open, once it has closed.
  std::chrono::duration<double> time_open() const { return closed_at_ - opened_at_; }

 private:
  using Clock = std::chrono::steady_clock;

  void take_events();
  void present(const GraphicsScreen& screen);

  Console& console_;
  WindowKeyReader keys_;
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<std::uint32_t> colour_of_index_;  // the palette in the texture's format

  Clock::duration frame_interval_{};
  Clock::time_point next_frame_{};
  Clock::time_point line_due_{};  // when the line just drawn is due on the pace
  Clock::time_point opened_at_{};
  Clock::time_point closed_at_{};
  bool pace_started_ = false;
  bool picture_stale_ = true;   // resized or uncovered: show again even if nothing was drawn
  std::uint64_t presented_revision_ = 0;

  std::uint64_t frames_presented_ = 0;
  std::uint64_t lines_shown_ = 0;
};

}  // namespace tally
