// The tone: a square wave through SDL's audio, opened on the first tone.
// A program that never sounds a tone never touches audio. With no audio
// device the bell stands in, keeping the same timing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tally {

class TonePlayer {
 public:
  // The audio format the tone is generated in.
  static constexpr int sample_rate = 44100;

  // bell: what to do instead when no audio device can be opened.
  explicit TonePlayer(std::function<void()> bell);
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Waits for a tone still sounding, starts this one, returns at once.
  // A frequency of 0 or less, or no length, sounds nothing.
  void play(int frequency, double seconds);

  // Sleeps until the tone last started has finished (at once if none).
  void wait_until_quiet();

 private:
  struct Audio;
  void open_audio();

  std::function<void()> bell_;
  std::unique_ptr<Audio> audio_;
  bool audio_failed_ = false;
  std::chrono::steady_clock::time_point tone_ends_{};
};

}  // namespace tally
