// The console on a real Linux terminal: raw keys from standard input, the
// screen drawn by diff on standard output or the controlling terminal, the
// terminal's settings recorded at start and given back on every way out,
// including signals. With no terminal at all it runs headless.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <termios.h>

#include "console/console_device.h"
#include "console/terminal_presenter.h"
#include "console/tone.h"

namespace tally {

class TerminalDevice : public ConsoleDevice {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void present(const TextScreen& screen) override;
  void present_frame(const TextScreen& screen) override;
  InputRead read_input(int timeout_ms) override;
  bool input_is_terminal() const override { return input_is_terminal_; }
  bool output_is_terminal() const override { return output_is_terminal_; }
  void write_standard_output(std::string_view bytes) override;
  void bell() override;
  void sound_tone(int frequency, double seconds) override;
  void restore() override;
  bool screen_hidden() const override;

  // Bytes sent to the screen terminal so far (for the benchmarks).
  std::uint64_t bytes_sent() const { return bytes_sent_; }
  bool headless() const { return screen_fd_ < 0; }

 private:
  void send(std::string_view bytes);
  TerminalSize query_size() const;
  void take_terminal();
  void handle_signal_events();
  // After a signal woke a wait: repaints; true when that brought the screen
  // back into view.
  bool repaint_after_signal();

  bool input_is_terminal_ = false;
  bool output_is_terminal_ = false;
  int screen_fd_ = -1;          // where the screen goes; -1: nowhere
  bool own_screen_fd_ = false;  // opened /dev/tty ourselves
  int saved_stderr_ = -1;
  bool restored_ = false;
  TerminalPresenter presenter_;
  TerminalSize size_;
  const TextScreen* last_screen_ = nullptr;
  std::uint64_t bytes_sent_ = 0;
  // When the next animation frame may be shown.
  std::chrono::steady_clock::time_point next_frame_{};
  std::unique_ptr<TonePlayer> tone_;
};

}  // namespace tally
