// tm4's tone on a pseudo-terminal: SDL's library is loaded only when the
// quit prompt's tone first sounds, and a machine without it still runs tm4,
// ringing the terminal's bell for the tone.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// The libraries mapped into a running process.
std::string mapped_files(int pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  return {std::istreambuf_iterator<char>(maps), {}};
}

bool sdl_loaded(int pid) { return mapped_files(pid).find("libSDL2") != std::string::npos; }

// Where the dynamic loader finds SDL's runtime library on this machine.
std::string sdl_library_path() {
  void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return {};
  link_map* map = nullptr;
  std::string path;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) path = map->l_name;
  ::dlclose(handle);
  return path;
}

// Up to the quit prompt: the title, the space bar, then Q.
void reach_quit_prompt(PtyTerminal& terminal) {
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin.")) << terminal.row_text(23);
  terminal.settle();
  terminal.type(" ");
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
  terminal.settle();
  terminal.type("q");
  ASSERT_TRUE(terminal.wait_for_text(23, 30, " End Program (Y/N)?"));
  terminal.settle();
}

TEST(Tone, SdlIsLoadedOnlyWhenTheFirstToneSounds) {
  std::string capture = ::testing::TempDir() + "tm4_tone_XXXXXX";
  const int fd = ::mkstemp(capture.data());
  ASSERT_GE(fd, 0);
  ::close(fd);
  PtyTerminal terminal;
  SpawnOptions options;
  options.extra_environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture};
  terminal.spawn(TM4_PATH, options);
  reach_quit_prompt(terminal);
  EXPECT_FALSE(sdl_loaded(terminal.child_pid())) << "SDL loaded before any tone";

  const int bells = terminal.bells();
  terminal.type("x");  // a wrong key: the tone
  EXPECT_TRUE(terminal.wait_until([&] { return sdl_loaded(terminal.child_pid()); }))
      << "the tone did not load SDL";
  terminal.settle(300ms);
  EXPECT_EQ(terminal.bells(), bells) << "the tone was played, not rung";
  terminal.type("y");
  EXPECT_EQ(terminal.wait_exit(), 0);
  std::ifstream played(capture, std::ios::binary | std::ios::ate);
  EXPECT_GT(static_cast<long>(played.tellg()), 0L) << "no samples reached the audio device";
  std::remove(capture.c_str());
}

// The library hidden in a mount namespace of the test's own (/dev/null
// bound over it), as on a server where SDL is not installed.
TEST(Tone, WithoutSdlsLibraryTm4RunsAndRingsTheBellForTheTone) {
  const std::string library = sdl_library_path();
  ASSERT_FALSE(library.empty()) << "SDL's runtime library is not installed (scripts/setup.sh)";
  if (std::system("unshare --mount true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace can be made here (needs root or user namespaces)";

  PtyTerminal terminal;
  SpawnOptions options;
  options.arguments = {"--mount", "sh", "-c", "mount --bind /dev/null \"$1\" && exec \"$2\"", "sh",
                       library, TM4_PATH};
  terminal.spawn("/usr/bin/unshare", options);
  reach_quit_prompt(terminal);

  const int bells = terminal.bells();
  terminal.type("x");
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.bells() > bells; }))
      << "a wrong key at the quit prompt rang no bell";
  EXPECT_EQ(terminal.row_text(23, 30, 48), " End Program (Y/N)?");
  EXPECT_FALSE(sdl_loaded(terminal.child_pid()));
  terminal.type("y");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// A burst of wrong keys at the quit prompt, then N: the tones are bounded
// as a PC's keyboard buffer bounded the keys (the one sounding and 15
// behind it), and the prompt answers N without waiting for them, instead
// of after a tone for each key before it (100 keys: 11 s). With the bell
// for the tone, and with SDL's audio written to a file.
TEST(Tone, ABurstOfWrongKeysAtTheQuitPromptIsBoundedAndNAnswersAtOnce) {
  constexpr int most_tones = 16;
  const double tone_seconds = 2 / 18.2;
  for (const bool with_audio : {false, true}) {
    SCOPED_TRACE(with_audio ? "SDL's audio" : "the bell");
    std::string capture = ::testing::TempDir() + "tm4_burst_XXXXXX";
    const int fd = ::mkstemp(capture.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    PtyTerminal terminal;
    SpawnOptions options;
    if (with_audio)
      options.extra_environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture};
    else
      options.extra_environment = {"SDL_AUDIODRIVER=no-such-audio-driver"};
    terminal.spawn(TM4_PATH, options);
    reach_quit_prompt(terminal);

    const int bells = terminal.bells();
    const auto typed = std::chrono::steady_clock::now();
    terminal.type(std::string(100, 'x') + "n");
    // After N the status line shows the number (0) again, the prompt gone.
    EXPECT_TRUE(terminal.wait_until([&] { return terminal.row_text(23, 30, 48) == " 0" + std::string(17, ' '); },
                                    2000ms))
        << terminal.row_text(23, 30, 48);
    // Sooner than the tones kept could sound one after another: the prompt
    // did not wait for them (build/bench_tm4 measures how soon).
    const double answered_after =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
    EXPECT_LT(answered_after, most_tones * tone_seconds);
    terminal.settle(300ms);
    if (!with_audio) {
      EXPECT_GE(terminal.bells() - bells, 1);
      EXPECT_LE(terminal.bells() - bells, most_tones);
    }
    terminal.settle(std::chrono::milliseconds(static_cast<int>(most_tones * tone_seconds * 1000)));
    terminal.type("qy");
    EXPECT_EQ(terminal.wait_exit(), 0);
    if (with_audio) {
      // Square waves are never zero, silence always is: the tones' samples.
      std::ifstream played(capture, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(played), {}};
      std::size_t sounding = 0;
      for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        if (bytes[at] != 0 || bytes[at + 1] != 0) ++sounding;
      EXPECT_GT(sounding, 0u);
      EXPECT_LE(static_cast<double>(sounding), most_tones * tone_seconds * 44100 + most_tones);
    }
    std::remove(capture.c_str());
  }
}

}  // namespace
}  // namespace tally::e2e
