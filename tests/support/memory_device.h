// An in-memory ConsoleDevice for tests and benchmarks: scripted input,
// captured standard output, bells and tones, no terminal.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/console_device.h"
#include "vt/terminal_input.h"
#include "console/text_screen.h"

namespace tally {

// Thrown when the program waits for a key that the script does not hold and
// input is not scripted to end: a test would otherwise hang.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waits for a key the script does not have") {}
};

class MemoryDevice : public ConsoleDevice {
 public:
  struct Tone {
    int frequency;
    double seconds;
  };

  // terminal_input: keys are terminal bytes to decode (true) or plain bytes
  // of a pipe (false). output_terminal: standard output is the console.
  explicit MemoryDevice(bool terminal_input = true, bool output_terminal = true)
      : terminal_input_(terminal_input), output_terminal_(output_terminal) {}

  // Each chunk arrives as one read.
  void type(std::string bytes) { chunks_.push_back({std::move(bytes), false}); }
  // A chunk typed only once the program blocks waiting for input: it is
  // not there for polls and discards before that.
  void type_when_waited(std::string bytes) { chunks_.push_back({std::move(bytes), true}); }
  // After the scripted chunks, input ends (a pipe closing).
  void end_input_after_script() { ends_ = true; }

  void present(const TextScreen&) override { ++presents_; }
  // Nothing is shown or waited for; the screen of each frame is kept for
  // the tests.
  void present_frame(const TextScreen& screen) override { frames_.push_back(screen); }
  InputRead read_input(int timeout_ms) override {
    if (!terminal_input_) {
      InputRead read;
      const std::string bytes = next_chunk(timeout_ms, read.ended);
      for (const char byte : bytes) read.keys.push_back(Text(1, byte));
      return read;
    }
    std::string bytes;
    return read_terminal_keys(input_, timeout_ms, [&](int wait_ms) {
      BytesRead raw;
      bytes = next_chunk(wait_ms, raw.ended);
      raw.bytes = bytes;
      return raw;
    });
  }
  bool input_pending() const override { return input_.pending(); }
  int pending_key_wait_ms() const override { return escape_silence_ms; }
  void settle_input(std::deque<Text>& keys) override { input_.settle(keys); }
  bool input_is_terminal() const override { return terminal_input_; }
  bool output_is_terminal() const override { return output_terminal_; }
  void write_standard_output(std::string_view bytes) override { standard_output_ += bytes; }
  void bell() override { ++bells_; }
  void sound_tone(int frequency, double seconds) override { tones_.push_back({frequency, seconds}); }
  void restore() override { ++restores_; }
  bool screen_hidden() const override { return screen_hidden_; }
  // As if the terminal became too small to show the screen, or big enough again.
  void set_screen_hidden(bool hidden) { screen_hidden_ = hidden; }

  const std::string& standard_output() const { return standard_output_; }
  int bells() const { return bells_; }
  const std::vector<Tone>& tones() const { return tones_; }
  int restores() const { return restores_; }
  int presents() const { return presents_; }
  const std::vector<TextScreen>& frames() const { return frames_; }
  bool script_done() const { return chunks_.empty(); }

 private:
  std::string next_chunk(int timeout_ms, bool& ended) {
    if (!chunks_.empty()) {
      if (chunks_.front().when_waited && timeout_ms >= 0) return {};
      std::string bytes = std::move(chunks_.front().bytes);
      chunks_.pop_front();
      return bytes;
    }
    if (ends_) {
      ended = true;
      return {};
    }
    if (timeout_ms < 0) throw ScriptExhausted();
    return {};
  }

  bool terminal_input_;
  TerminalInput input_;
  bool output_terminal_;
  bool ends_ = false;
  bool screen_hidden_ = false;
  struct Chunk {
    std::string bytes;
    bool when_waited;
  };
  std::deque<Chunk> chunks_;
  std::string standard_output_;
  int bells_ = 0;
  std::vector<Tone> tones_;
  int restores_ = 0;
  int presents_ = 0;
  std::vector<TextScreen> frames_;
};

}  // namespace tally
