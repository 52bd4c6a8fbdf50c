#include "web/browser_device.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

#include "vt/escape_sequences.h"

// The page side of the device: Module.page, given by the page when it starts
// the program (web/page.js). These are the only places that call into it.

// The bytes for the terminal widget.
EM_JS(void, page_write, (const char* data, int length), {
  Module.page.write(HEAPU8.slice(data, data + length));
});

// Moves the bytes of the next key press (or paste) typed into buffer, as
// many as fit; says how many, and page_input_whole whether they end it.
EM_JS(int, page_take_input, (char* buffer, int capacity), {
  return Module.page.takeInput(HEAPU8.subarray(buffer, buffer + capacity));
});

EM_JS(int, page_input_whole, (), {
  return Module.page.inputWhole() ? 1 : 0;
});

// Resolves when a key has been typed, or after timeout_ms (-1: no limit).
// The program's stack is put aside meanwhile (Asyncify), and the page goes
// on running.
EM_ASYNC_JS(void, page_wait_input, (int timeout_ms), {
  await Module.page.waitInput(timeout_ms);
});

// Resolves at the page's next animation frame (requestAnimationFrame).
EM_ASYNC_JS(void, page_wait_frame, (), {
  await Module.page.nextFrame();
});

// Plays a tone that starts delay_seconds from now (after those already
// asked for) and returns at once.
EM_JS(void, page_tone, (int frequency, double seconds, double delay_seconds), {
  Module.page.tone(frequency, seconds, delay_seconds);
});

namespace tally {

BrowserDevice::BrowserDevice() = default;

void BrowserDevice::send(std::string_view bytes) {
  if (bytes.empty()) return;
  page_write(bytes.data(), static_cast<int>(bytes.size()));
}

void BrowserDevice::present(const TextScreen& screen) {
  last_screen_ = &screen;
  if (restored_ || text_screen_hidden_) return;
  send(presenter_.render(screen, browser_terminal_size));
}

void BrowserDevice::present_frame(const TextScreen& screen) {
  if (restored_ || text_screen_hidden_) return;
  present(screen);
  // Held for one display refresh, as on a watched terminal: the widget
  // draws it, and the next frame comes after.
  wait_for_animation_frame();
}

InputRead BrowserDevice::read_input(int timeout_ms) {
  bool whole = false;
  InputRead read = read_terminal_keys(input_, timeout_ms, [this, &whole](int wait_ms) {
    BytesRead read;
    int taken = page_take_input(input_buffer_.data(), input_chunk);
    if (taken == 0 && wait_ms != 0) {
      page_wait_input(wait_ms);
      taken = page_take_input(input_buffer_.data(), input_chunk);
    }
    whole = taken > 0 && page_input_whole() != 0;
    read.bytes = std::string_view(input_buffer_.data(), static_cast<std::size_t>(taken));
    return read;
  });
  // The widget hands over each key press, and each paste, whole: what is
  // left pending at its end (a lone ESC) is all there will be, so it is
  // settled now instead of after the terminal's silence.
  if (whole && input_.pending()) input_.settle(read.keys);
  return read;
}

void BrowserDevice::write_standard_output(std::string_view bytes) { send(bytes); }

void BrowserDevice::bell() { send(esc::BEL); }

void BrowserDevice::pause(std::chrono::milliseconds duration) {
  emscripten_sleep(static_cast<unsigned>(duration.count()));
}

void BrowserDevice::sound_tone(int frequency, double seconds) {
  if (frequency <= 0 || !(seconds > 0)) return;
  const double now = page_clock_ms();
  // The tones over by now are forgotten.
  std::size_t over = 0;
  while (over < tones_due_ && tone_ends_ms_[over] <= now) ++over;
  std::copy(tone_ends_ms_.begin() + over, tone_ends_ms_.begin() + tones_due_, tone_ends_ms_.begin());
  tones_due_ -= over;
  // One sounding and the most that may wait behind it: this one is dropped.
  if (tones_due_ == tone_ends_ms_.size()) return;
  const double starts_ms = tones_due_ == 0 ? now : tone_ends_ms_[tones_due_ - 1];
  page_tone(frequency, seconds, (starts_ms - now) / 1000.0);
  tone_ends_ms_[tones_due_++] = starts_ms + seconds * 1000.0;
}

void BrowserDevice::restore() {
  if (restored_) return;
  restored_ = true;
  if (text_screen_hidden_) return;
  send(presenter_.restore_sequence(last_screen_, browser_terminal_size));
}

void wait_for_animation_frame() { page_wait_frame(); }

double page_clock_ms() { return emscripten_get_now(); }

}  // namespace tally
