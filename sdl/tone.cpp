#include "sdl/tone.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <utility>

#include "sdl/sdl_quiet.h"

namespace tally {

namespace {

using Clock = std::chrono::steady_clock;

// Loud enough to hear, well short of clipping.
constexpr Sint16 tone_amplitude = 6000;
// About 12 ms a buffer: the tone starts and stops close to when it should.
constexpr Uint16 buffer_samples = 512;
// A device that stops asking for samples for this long has gone; the rest
// of its tone is dropped rather than holding the program up.
constexpr auto stalled_device = std::chrono::milliseconds(250);

void discard_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// The sound stack under SDL reports on standard error too: ALSA prints its
// configuration errors (no sound card, say) through its own handler, which
// is reached in the library SDL itself uses.
void silence_alsa_diagnostics() {
  using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    const auto set_handler =
        reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(discard_alsa_error);
    // Kept loaded on purpose: unloading would forget the handler.
  }
}

}  // namespace

// The SDL calls the tone makes, found in SDL's runtime library when the
// first tone is played: a program that never sounds a tone never loads SDL,
// and a machine without SDL (a server reached over ssh) still runs tm4,
// with the bell for its tone. Typed by SDL's own declarations.
struct TonePlayer::Sdl {
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction;
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_LockAudioDevice) LockAudioDevice;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice;
  decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;

  // Every call, or nothing when the library or any of its calls is missing.
  static std::unique_ptr<Sdl> load(const char* library);
};

std::unique_ptr<TonePlayer::Sdl> TonePlayer::Sdl::load(const char* library) {
  // Never unloaded: SDL's audio thread and its atexit work live in it.
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  auto sdl = std::make_unique<Sdl>();
  bool complete = true;
  const auto find = [&](auto& call, const char* name) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(handle, name));
    complete = complete && call != nullptr;
  };
  find(sdl->LogSetOutputFunction, "SDL_LogSetOutputFunction");
  find(sdl->SetHintWithPriority, "SDL_SetHintWithPriority");
  find(sdl->InitSubSystem, "SDL_InitSubSystem");
  find(sdl->QuitSubSystem, "SDL_QuitSubSystem");
  find(sdl->OpenAudioDevice, "SDL_OpenAudioDevice");
  find(sdl->CloseAudioDevice, "SDL_CloseAudioDevice");
  find(sdl->PauseAudioDevice, "SDL_PauseAudioDevice");
  find(sdl->LockAudioDevice, "SDL_LockAudioDevice");
  find(sdl->UnlockAudioDevice, "SDL_UnlockAudioDevice");
  find(sdl->GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus");
  if (!complete) return nullptr;
  return sdl;
}

// The open device, the tone it is sounding and those waiting behind it.
// The tones are shared with SDL's audio thread and touched only under
// SDL_LockAudioDevice (the callback runs with that lock held); their room is
// fixed, so that the callback never allocates.
struct TonePlayer::Audio {
  struct Tone {
    double phase_step = 0.0;  // periods per sample
    bool audible = false;
    std::int64_t samples_left = 0;
  };
  SDL_AudioDeviceID device = 0;
  double phase = 0.0;  // position in the current period, 0 to 1
  std::array<Tone, 1 + most_waiting_tones> tones{};
  std::size_t first = 0;  // the tone sounding, in tones
  std::size_t count = 0;  // tones sounding and waiting

  static void fill(void* self, Uint8* stream, int length);
  // Puts the tone behind those there; false when there is no room.
  bool add(const Sdl& sdl, const Tone& tone);
  std::int64_t samples_still_to_play(const Sdl& sdl);
};

void TonePlayer::Audio::fill(void* self, Uint8* stream, int length) {
  auto& audio = *static_cast<Audio*>(self);
  auto* samples = reinterpret_cast<Sint16*>(stream);
  const int count = length / static_cast<int>(sizeof(Sint16));
  for (int index = 0; index < count; ++index) {
    // A tone that has played out gives way to the next, from its start.
    while (audio.count > 0 && audio.tones[audio.first].samples_left <= 0) {
      audio.first = (audio.first + 1) % audio.tones.size();
      --audio.count;
      audio.phase = 0.0;
    }
    if (audio.count == 0) {
      samples[index] = 0;
      continue;
    }
    Tone& tone = audio.tones[audio.first];
    Sint16 sample = audio.phase < 0.5 ? tone_amplitude : static_cast<Sint16>(-tone_amplitude);
    samples[index] = tone.audible ? sample : Sint16{0};
    audio.phase += tone.phase_step;
    if (audio.phase >= 1.0) audio.phase -= 1.0;
    --tone.samples_left;
  }
}

bool TonePlayer::Audio::add(const Sdl& sdl, const Tone& tone) {
  sdl.LockAudioDevice(device);
  const bool room = count < tones.size();
  if (room) {
    if (count == 0) phase = 0.0;
    tones[(first + count) % tones.size()] = tone;
    ++count;
  }
  sdl.UnlockAudioDevice(device);
  return room;
}

std::int64_t TonePlayer::Audio::samples_still_to_play(const Sdl& sdl) {
  sdl.LockAudioDevice(device);
  std::int64_t left = 0;
  for (std::size_t index = 0; index < count; ++index)
    left += std::max<std::int64_t>(tones[(first + index) % tones.size()].samples_left, 0);
  sdl.UnlockAudioDevice(device);
  return left;
}

TonePlayer::TonePlayer(std::function<void()> bell, const char* sdl_library)
    : bell_(std::move(bell)), sdl_library_(sdl_library) {}

TonePlayer::~TonePlayer() {
  if (!audio_) return;
  // A tone still sounding is cut short: the program is ending.
  sdl_->CloseAudioDevice(audio_->device);
  audio_.reset();
  sdl_->QuitSubSystem(SDL_INIT_AUDIO);
}

void TonePlayer::open_audio() {
  audio_failed_ = true;
  sdl_ = Sdl::load(sdl_library_);
  if (!sdl_) return;
  // SDL's audio brings up its event subsystem, which would otherwise take
  // SIGINT and SIGTERM for itself.
  keep_sdl_quiet(sdl_->LogSetOutputFunction, sdl_->SetHintWithPriority);
  silence_alsa_diagnostics();
  if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  auto audio = std::make_unique<Audio>();
  SDL_AudioSpec wanted{};
  wanted.freq = sample_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = buffer_samples;
  wanted.callback = Audio::fill;
  wanted.userdata = audio.get();
  // No changes allowed: SDL converts to whatever the hardware wants, so the
  // wave is always generated at this rate.
  audio->device = sdl_->OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (audio->device == 0) {
    sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  sdl_->PauseAudioDevice(audio->device, 0);
  audio_ = std::move(audio);
  audio_failed_ = false;
}

void TonePlayer::wait_until_quiet() {
  if (!tone_ends_.empty()) std::this_thread::sleep_until(tone_ends_.back());
  tone_ends_.clear();
  if (!audio_) return;
  // The device runs a buffer or so behind the clock: let it play out the
  // samples it still holds, sleeping about as long as they take.
  std::int64_t left = audio_->samples_still_to_play(*sdl_);
  auto last_progress = Clock::now();
  while (left > 0 && sdl_->GetAudioDeviceStatus(audio_->device) == SDL_AUDIO_PLAYING) {
    const auto playing_time = std::chrono::duration<double>(static_cast<double>(left) / sample_rate);
    std::this_thread::sleep_for(
        std::max<Clock::duration>(std::chrono::duration_cast<Clock::duration>(playing_time),
                                  std::chrono::milliseconds(2)));
    const std::int64_t now_left = audio_->samples_still_to_play(*sdl_);
    if (now_left < left) {
      last_progress = Clock::now();
    } else if (Clock::now() - last_progress > stalled_device) {
      break;
    }
    left = now_left;
  }
}

void TonePlayer::play(int frequency, double seconds) {
  if (frequency <= 0 || !(seconds > 0.0)) return;
  const auto now = Clock::now();
  while (!tone_ends_.empty() && tone_ends_.front() <= now) tone_ends_.pop_front();
  // The first of those left is sounding; the rest wait.
  if (tone_ends_.size() > most_waiting_tones) return;
  if (!audio_ && !audio_failed_) open_audio();
  const auto length =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  if (audio_) {
    Audio::Tone tone;
    tone.phase_step = static_cast<double>(frequency) / sample_rate;
    // A wave above half the sample rate cannot be drawn in samples: it would
    // come out as some lower, audible alias. Such a tone is silence for its
    // length (as it would be to the ear).
    tone.audible = 2 * frequency < sample_rate;
    tone.samples_left = static_cast<std::int64_t>(std::llround(seconds * sample_rate));
    // The device a little behind the clock may still hold them all.
    if (!audio_->add(*sdl_, tone)) return;
  } else {
    // The bell has no length: it rings for the tone now, once.
    bell_();
  }
  tone_ends_.push_back((tone_ends_.empty() ? now : tone_ends_.back()) + length);
}

}  // namespace tally
