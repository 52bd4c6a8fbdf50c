// The tone: a square wave through SDL's audio, which is loaded and opened on
// the first tone. A program that never sounds a tone never loads SDL or
// touches audio. Without SDL's library or an audio device the bell stands
// in, once per tone.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "console/console_device.h"

namespace tally {

class TonePlayer {
 public:
  // The audio format the tone is generated in.
  static constexpr int sample_rate = 44100;

  // SDL's runtime library, as the dynamic loader finds it.
  static constexpr const char* sdl_runtime_library = "libSDL2-2.0.so.0";

  // bell: what to do instead when SDL or an audio device cannot be had;
  // sdl_library: the library to load SDL from.
  explicit TonePlayer(std::function<void()> bell, const char* sdl_library = sdl_runtime_library);
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Returns at once: the tone sounds now, or once those before it have
  // finished (never over them), or not at all when most_waiting_tones are
  // already waiting. A frequency of 0 or less, or no length, sounds nothing.
  void play(int frequency, double seconds);

  // Sleeps until every tone asked for has finished (at once if none).
  void wait_until_quiet();

 private:
  struct Sdl;
  struct Audio;
  void open_audio();

  std::function<void()> bell_;
  const char* sdl_library_;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<Audio> audio_;
  bool audio_failed_ = false;
  // When each tone asked for and not yet over ends, by the clock: they
  // sound one after another, each starting where the one before ends.
  std::deque<std::chrono::steady_clock::time_point> tone_ends_;
};

}  // namespace tally
