// The tone, heard through SDL's file-writing audio driver: the captured wave
// is checked for its frequency (sign changes) and its length (samples).
#include "sdl/tone.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tally {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double clock_tick_seconds = 1.0 / 18.2;
// The rate the tone is generated at: mono, signed 16-bit samples.
constexpr int rate = 44100;

// Sets one environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// SDL's disk audio driver, writing what the device plays into a file of its own.
class DiskAudio {
 public:
  DiskAudio()
      : path_(make_path()), driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", path_) {}
  ~DiskAudio() { std::remove(path_.c_str()); }
  DiskAudio(const DiskAudio&) = delete;
  DiskAudio& operator=(const DiskAudio&) = delete;

  // What was played, once the player that played it is gone.
  std::vector<std::int16_t> samples() const {
    std::ifstream in(path_, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> result(bytes.size() / sizeof(std::int16_t));
    std::memcpy(result.data(), bytes.data(), result.size() * sizeof(std::int16_t));
    return result;
  }

 private:
  static std::string make_path() {
    std::string path = ::testing::TempDir() + "tone_capture_XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd >= 0) ::close(fd);
    return path;
  }
  std::string path_;
  ScopedEnvironment driver_;
  ScopedEnvironment file_;
};

// The tone's own samples in order: a square wave is never zero, silence always is.
std::vector<std::int16_t> sounding(const std::vector<std::int16_t>& samples) {
  std::vector<std::int16_t> result;
  for (const std::int16_t sample : samples)
    if (sample != 0) result.push_back(sample);
  return result;
}

// Frequency from the spacing of the sign changes: two per period.
struct WaveShape {
  int sign_changes = 0;
  double frequency = 0.0;
};

WaveShape measure(const std::vector<std::int16_t>& wave, std::size_t begin, std::size_t end) {
  WaveShape shape;
  std::size_t first_change = 0;
  std::size_t last_change = 0;
  for (std::size_t index = begin + 1; index < end; ++index) {
    if ((wave[index] > 0) == (wave[index - 1] > 0)) continue;
    if (shape.sign_changes == 0) first_change = index;
    last_change = index;
    ++shape.sign_changes;
  }
  if (shape.sign_changes >= 2)
    shape.frequency = rate * (shape.sign_changes - 1) / (2.0 * static_cast<double>(last_change - first_change));
  return shape;
}

std::int64_t samples_in(double seconds) { return std::llround(seconds * rate); }

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct ToneCase {
  const char* name;
  int frequency;
  double seconds;
};

void PrintTo(const ToneCase& tone, std::ostream* out) {
  *out << tone.frequency << " Hz for " << tone.seconds << " s";
}

class CapturedTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(CapturedTone, IsASquareWaveOfTheFrequencyAndLength) {
  const ToneCase& tone = GetParam();
  DiskAudio capture;
  int bells = 0;
  {
    TonePlayer player([&] { ++bells; });
    player.play(tone.frequency, tone.seconds);
    player.wait_until_quiet();
  }
  EXPECT_EQ(bells, 0);
  const std::vector<std::int16_t> wave = sounding(capture.samples());
  EXPECT_NEAR(static_cast<double>(wave.size()), static_cast<double>(samples_in(tone.seconds)), 1.0);

  // Two levels only, one each side of zero, of the same size.
  const std::set<std::int16_t> levels(wave.begin(), wave.end());
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(*levels.begin(), -*levels.rbegin());
  // Square: as long up as down.
  const auto up = std::count_if(wave.begin(), wave.end(), [](std::int16_t sample) { return sample > 0; });
  EXPECT_NEAR(static_cast<double>(up) / static_cast<double>(wave.size()), 0.5, 0.02);

  const WaveShape shape = measure(wave, 0, wave.size());
  EXPECT_NEAR(shape.sign_changes, 2.0 * tone.frequency * tone.seconds, 2.0);
  EXPECT_NEAR(shape.frequency, tone.frequency, tone.frequency * 0.005);
}

INSTANTIATE_TEST_SUITE_P(Tones, CapturedTone,
                         ::testing::Values(ToneCase{"QuitPromptTone", 100, 2 * clock_tick_seconds},
                                           ToneCase{"ConcertA", 440, 0.25}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Tone, SecondToneFollowsTheFirstWithoutHoldingTheCaller) {
  DiskAudio capture;
  const double first_seconds = 2 * clock_tick_seconds;
  const double second_seconds = 0.1;
  double second_returned_after = 0.0;
  {
    TonePlayer player([] {});
    const auto start = Clock::now();
    player.play(100, first_seconds);
    player.play(440, second_seconds);
    second_returned_after = seconds_since(start);
    player.wait_until_quiet();
  }
  EXPECT_LT(second_returned_after, first_seconds / 2) << "the caller waited for the first tone";

  // Both tones whole, one after the other: the first is not cut short.
  const std::vector<std::int16_t> wave = sounding(capture.samples());
  const auto first_length = static_cast<std::size_t>(samples_in(first_seconds));
  ASSERT_NEAR(static_cast<double>(wave.size()),
              static_cast<double>(first_length + static_cast<std::size_t>(samples_in(second_seconds))), 2.0);
  EXPECT_NEAR(measure(wave, 0, first_length).frequency, 100.0, 0.5);
  EXPECT_NEAR(measure(wave, first_length, wave.size()).frequency, 440.0, 2.2);
}

// A burst of tones (a paste of wrong keys at the quit prompt): the one
// sounding and 15 behind it, as a PC's keyboard buffer held 15 keys; the
// rest are dropped, and the caller is never held up.
TEST(Tone, AtMostFifteenWaitBehindTheOneSounding) {
  DiskAudio capture;
  const double seconds = 0.01;
  double burst_took = 0.0;
  {
    TonePlayer player([] {});
    const auto start = Clock::now();
    for (int tone = 0; tone < 40; ++tone) player.play(100 + 20 * tone, seconds);
    burst_took = seconds_since(start);
    player.wait_until_quiet();
  }
  EXPECT_LT(burst_took, 16 * seconds / 2) << "the caller waited for the tones";
  const std::vector<std::int16_t> wave = sounding(capture.samples());
  const auto one_tone = static_cast<std::size_t>(samples_in(seconds));
  ASSERT_NEAR(static_cast<double>(wave.size()), static_cast<double>(16 * one_tone), 16.0);
  // The first sixteen asked for, in order: the last one kept is the 16th.
  EXPECT_NEAR(measure(wave, 15 * one_tone, wave.size()).frequency, 100 + 20 * 15, 25.0);
}

// A device that takes its samples more slowly than they play (a long output
// buffer, say) still finishes the first tone before the second starts.
TEST(Tone, SlowDeviceFinishesTheFirstToneBeforeTheSecond) {
  DiskAudio capture;
  ScopedEnvironment slow_writes("SDL_DISKAUDIODELAY", "40");  // ms per 512-sample buffer
  const double seconds = 0.02;
  {
    TonePlayer player([] {});
    player.play(100, seconds);
    player.play(440, seconds);
    player.wait_until_quiet();
  }
  const std::vector<std::int16_t> wave = sounding(capture.samples());
  const auto one_tone = static_cast<std::size_t>(samples_in(seconds));
  ASSERT_NEAR(static_cast<double>(wave.size()), static_cast<double>(2 * one_tone), 2.0);
  EXPECT_EQ(measure(wave, 0, one_tone).sign_changes, 3);  // 100 Hz: two periods in 0.02 s
  EXPECT_NEAR(measure(wave, one_tone, wave.size()).sign_changes, 2 * 440 * seconds, 2.0);
}

TEST(Tone, PlayReturnsWhileTheToneSounds) {
  DiskAudio capture;
  const double long_tone_seconds = 5.0;
  TonePlayer player([] {});
  const auto start = Clock::now();
  player.play(440, long_tone_seconds);
  EXPECT_LT(seconds_since(start), long_tone_seconds);
  // Destroying the player cuts the tone short.
}

TEST(Tone, ToneAboveHalfTheSampleRateIsSilentButKeepsItsTime) {
  DiskAudio capture;
  const double seconds = 0.05;
  {
    TonePlayer player([] {});
    player.play(30000, seconds);
    player.play(440, seconds);  // heard only once the silent one is over
    player.wait_until_quiet();
  }
  const std::vector<std::int16_t> samples = capture.samples();
  const auto first_heard = std::find_if(samples.begin(), samples.end(),
                                        [](std::int16_t sample) { return sample != 0; });
  ASSERT_NE(first_heard, samples.end());
  EXPECT_GE(first_heard - samples.begin(), samples_in(seconds));
  EXPECT_NEAR(static_cast<double>(sounding(samples).size()), static_cast<double>(samples_in(seconds)), 1.0);
}

TEST(Tone, PlayerThatNeverPlaysNeverTouchesAudio) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  {
    TonePlayer player([] {});
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(Tone, AudioIsOpenedOnTheFirstToneAndClosedWithThePlayer) {
  DiskAudio capture;
  {
    TonePlayer player([] {});
    player.play(100, 0.01);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Where no sound can be made, a tone is the bell, rung once per tone as it
// is asked for, with the same bound on the tones waiting: 16 of a burst of
// 40 ring (the one sounding and 15 behind it), and once their time is over
// a tone rings again. Nothing of SDL is left started. `bells` counts the
// player's rings.
void expect_a_bell_per_tone_kept(TonePlayer& player, const int& bells) {
  const double seconds = 0.05;
  const auto start = Clock::now();
  player.play(100, seconds);
  EXPECT_EQ(bells, 1);
  player.play(100, seconds);
  EXPECT_EQ(bells, 2);
  EXPECT_LT(seconds_since(start), seconds) << "the caller waited for the first tone";
  for (int tone = 2; tone < 40; ++tone) player.play(100, seconds);
  EXPECT_EQ(bells, 16);
  player.wait_until_quiet();
  EXPECT_GE(seconds_since(start), 16 * seconds) << "the tones kept their time";
  player.play(100, seconds);
  EXPECT_EQ(bells, 17);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(Tone, NoAudioDeviceRingsTheBellOncePerTone) {
  ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-audio-driver");
  int bells = 0;
  TonePlayer player([&] { ++bells; });
  expect_a_bell_per_tone_kept(player, bells);
}

// A machine without SDL's library (a server reached over ssh) still gets
// its tone, as the bell; nothing of SDL is started.
TEST(Tone, NoSdlLibraryRingsTheBellOncePerTone) {
  int bells = 0;
  TonePlayer player([&] { ++bells; }, "libSDL2-no-such-library.so.0");
  expect_a_bell_per_tone_kept(player, bells);
}

TEST(Tone, NoFrequencyOrNoLengthSoundsNothing) {
  ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-audio-driver");
  int bells = 0;
  TonePlayer player([&] { ++bells; });
  player.play(0, 1.0);
  player.play(100, 0.0);
  EXPECT_EQ(bells, 0);
}

// Standard error is the terminal the screen is drawn on.
TEST(Tone, AudioDiagnosticsAreNotPrinted) {
  std::string captured_path = ::testing::TempDir() + "tone_stderr_XXXXXX";
  const int captured = ::mkstemp(captured_path.data());
  ASSERT_GE(captured, 0);
  const int saved_stderr = ::dup(STDERR_FILENO);
  ::dup2(captured, STDERR_FILENO);
  for (const char* driver : {"disk", "alsa"}) {
    DiskAudio capture;
    ScopedEnvironment chosen("SDL_AUDIODRIVER", driver);
    TonePlayer player([] {});
    player.play(30000, 0.01);  // silent, should a real device answer
    player.wait_until_quiet();
  }
  ::dup2(saved_stderr, STDERR_FILENO);
  ::close(saved_stderr);
  const off_t printed = ::lseek(captured, 0, SEEK_END);
  ::close(captured);
  std::remove(captured_path.c_str());
  EXPECT_EQ(printed, 0);
}

TEST(Tone, LeavesSignalHandlingToTheConsole) {
  // As the test was started: a shell's background job has SIGINT ignored.
  const int signals[] = {SIGINT, SIGTERM};
  struct sigaction before[2] {};
  for (int at = 0; at < 2; ++at) ::sigaction(signals[at], nullptr, &before[at]);
  DiskAudio capture;
  TonePlayer player([] {});
  player.play(100, 0.01);
  for (int at = 0; at < 2; ++at) {
    struct sigaction action {};
    ::sigaction(signals[at], nullptr, &action);
    EXPECT_EQ(action.sa_handler, before[at].sa_handler) << "signal " << signals[at];
  }
}

}  // namespace
}  // namespace tally
