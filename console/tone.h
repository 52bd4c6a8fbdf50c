// The tone: a square wave through SDL's audio, opened on the first tone.
#pragma once

#include <chrono>
#include <functional>

namespace tally {

class TonePlayer {
 public:
  // bell: what to do instead when no audio device can be opened.
  explicit TonePlayer(std::function<void()> bell);
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Waits for a tone still sounding, starts this one, returns at once.
  void play(int frequency, double seconds);

 private:
  struct Audio;
  std::function<void()> bell_;
  Audio* audio_ = nullptr;
  bool audio_failed_ = false;
  std::chrono::steady_clock::time_point tone_ends_{};
};

}  // namespace tally
