// The console in a web page: the presenter's bytes go to the page's
// terminal widget, the widget's key bytes come back as terminal input, the
// tone is a square wave through the Web Audio API. Built for WebAssembly
// only. Every wait (for a key, a frame) is spent in the browser's event
// loop, never spinning, so the page stays alive while the program blocks.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console_device.h"
#include "vt/terminal_input.h"
#include "vt/terminal_presenter.h"

namespace tally {

// The page's terminal is always 80 x 25: no resizes, no too-small notice.
inline constexpr TerminalSize browser_terminal_size{screen_rows, screen_columns};

class BrowserDevice : public ConsoleDevice {
 public:
  BrowserDevice();

  void present(const TextScreen& screen) override;
  void present_frame(const TextScreen& screen) override;
  InputRead read_input(int timeout_ms) override;
  bool input_pending() const override { return input_.pending(); }
  int pending_key_wait_ms() const override { return escape_silence_ms; }
  void settle_input(std::deque<Text>& keys) override { input_.settle(keys); }
  // Keys come from a terminal widget and the screen is one: the stop lines
  // land on it and the "Hit any key" wait happens there.
  bool input_is_terminal() const override { return true; }
  bool output_is_terminal() const override { return true; }
  void write_standard_output(std::string_view bytes) override;
  void bell() override;
  // In the event loop: the page goes on meanwhile.
  void pause(std::chrono::milliseconds duration) override;
  // Returns at once: the page plays the tone now, or once those before it
  // have finished, or not at all when most_waiting_tones already wait.
  void sound_tone(int frequency, double seconds) override;
  void restore() override;

  // The graphics screen is in front: the text screen is no longer sent to
  // the widget (raysweep's canvas takes its place on the page).
  void hide_text_screen() { text_screen_hidden_ = true; }

 private:
  // Bytes moved out of the page per read, of one key press or paste at
  // most; more stay there for the next one.
  static constexpr int input_chunk = 4096;

  void send(std::string_view bytes);

  // The widget takes 24-bit colour, so the exact PC palette goes out, and
  // erases in the current background (bce).
  TerminalPresenter presenter_{ColourDepth::true_colour, BlankCells::erased};
  const TextScreen* last_screen_ = nullptr;
  // The widget's key bytes, decoded as a terminal's.
  TerminalInput input_;
  std::array<char, input_chunk> input_buffer_{};
  bool text_screen_hidden_ = false;
  bool restored_ = false;
  // When each tone asked for and not yet over ends, on the page's clock, in
  // order: they sound one after another, each from where the one before ends.
  std::array<double, 1 + most_waiting_tones> tone_ends_ms_{};
  std::size_t tones_due_ = 0;
};

// Waits in the event loop until the page shows its next frame
// (requestAnimationFrame): the pace of animations, one display refresh.
void wait_for_animation_frame();

// The page's clock in milliseconds (performance.now()).
double page_clock_ms();

}  // namespace tally
