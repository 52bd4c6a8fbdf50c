#include <gtest/gtest.h>

#include <string>

#include "base/stop.h"
#include "console/console.h"
#include "tests/support/memory_device.h"

namespace tally {
namespace {

TEST(PollKey, ReturnsTheEmptyTextWhenNoKeyWaits) {
  MemoryDevice device;
  Console console(device, "TM4");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(console.poll_key(), "");
}

TEST(PollKey, ReturnsKeysOldestFirstOnePerPoll) {
  MemoryDevice device;
  Console console(device, "TM4");
  device.type("abc");
  EXPECT_EQ(console.poll_key(), "a");
  EXPECT_EQ(console.poll_key(), "b");
  EXPECT_EQ(console.poll_key(), "c");
  EXPECT_EQ(console.poll_key(), "");
}

TEST(PollKey, PipedInputIsOneKeyPerByteAndItsEndEndsTheProgram) {
  MemoryDevice device(false, false);
  Console console(device, "TM4");
  device.type("q\x1b[A");
  device.end_input_after_script();
  EXPECT_EQ(console.poll_key(), "q");
  EXPECT_EQ(console.poll_key(), "\x1b") << "no decoding of piped bytes";
  EXPECT_EQ(console.poll_key(), "[");
  EXPECT_EQ(console.poll_key(), "A");
  try {
    (void)console.poll_key();
    ADD_FAILURE() << "the end of input must end the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::orderly_end);
  }
}

TEST(WaitKey, ReportsTheEndOfPipedInput) {
  MemoryDevice device(false, false);
  Console console(device, "TM4");
  device.type("1");
  device.end_input_after_script();
  EXPECT_EQ(console.wait_key(), "1");
  EXPECT_EQ(console.wait_key(), std::nullopt);
}

// A terminal too small for the screen until the program has blocked waiting
// for input `waits` times; then the user makes the window larger.
class TooSmallForAWhile : public MemoryDevice {
 public:
  explicit TooSmallForAWhile(int waits) : waits_left_(waits) { set_screen_hidden(true); }
  InputRead read_input(int timeout_ms) override {
    if (timeout_ms < 0 && screen_hidden() && --waits_left_ <= 0) {
      set_screen_hidden(false);
      return {};
    }
    return MemoryDevice::read_input(timeout_ms);
  }

 private:
  int waits_left_;
};

TEST(KeysWhileTheScreenIsHidden, PollsFindNoneAndTheyActInOrderOnceItIsBack) {
  MemoryDevice device;
  Console console(device, "TM4");
  device.set_screen_hidden(true);
  device.type("qy");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(console.poll_key(), "");
  EXPECT_FALSE(console.key_waiting());
  device.set_screen_hidden(false);
  EXPECT_TRUE(console.key_waiting());
  EXPECT_EQ(console.poll_key(), "q");
  EXPECT_EQ(console.poll_key(), "y");
  EXPECT_EQ(console.poll_key(), "");
}

TEST(KeysWhileTheScreenIsHidden, WaitsGoOnUntilTheScreenIsBack) {
  {
    TooSmallForAWhile device(2);
    Console console(device, "TM4");
    device.type("k");
    EXPECT_EQ(console.wait_key(), "k");
    EXPECT_FALSE(device.screen_hidden()) << "the key came before the screen was back";
  }
  {
    // An idle loop sleeps while keys are held instead of polling them again.
    TooSmallForAWhile device(1);
    Console console(device, "TM4");
    device.type("x");
    EXPECT_EQ(console.poll_key(), "");
    console.wait_for_input();
    EXPECT_FALSE(device.screen_hidden()) << "the wait ended while the key was still held";
    EXPECT_EQ(console.poll_key(), "x");
  }
}

// A paste while the notice is up is held as a PC's keyboard buffer held
// keys: a few thousand at most, the rest dropped with one bell.
TEST(KeysWhileTheScreenIsHidden, AreBoundedAndTheBellRingsOnceWhenFull) {
  MemoryDevice device;
  Console console(device, "TM4");
  device.set_screen_hidden(true);
  const std::size_t pasted = 5000;
  // tm4's loops wait for input while the notice is up; each wait reads.
  for (std::size_t typed = 0; typed < pasted; typed += 500) {
    device.type(std::string(500, 'a'));
    console.wait_for_input();
  }
  device.type("b");  // typed after the queue was full: lost too
  console.wait_for_input();
  EXPECT_EQ(console.poll_key(), "");
  EXPECT_EQ(device.bells(), 1) << "one bell for the whole overflow";
  device.set_screen_hidden(false);
  std::size_t kept = 0;
  for (Text key = console.poll_key(); !key.empty(); key = console.poll_key()) {
    EXPECT_EQ(key, "a") << "the oldest keys are kept, in order";
    ++kept;
  }
  EXPECT_GE(kept, 1000u) << "a few thousand are held";
  EXPECT_LE(kept, 8192u);
  EXPECT_LT(kept, pasted);
  // Room again: the next overflow rings again.
  device.set_screen_hidden(true);
  device.type(std::string(pasted, 'c'));
  console.wait_for_input();
  EXPECT_EQ(device.bells(), 2);
}

TEST(KeysWhileTheScreenIsHidden, ActAtOnceWhenPipedOrWhenAnotherDisplayIsInFront) {
  {
    MemoryDevice device(false, true);
    Console console(device, "TM4");
    device.set_screen_hidden(true);
    device.type("q");
    EXPECT_EQ(console.poll_key(), "q") << "piped keys are a script";
  }
  {
    MemoryDevice device;
    Console console(device, "RAYSWEEP");
    device.set_screen_hidden(true);
    device.type(" ");
    console.set_other_display_in_front(true);
    EXPECT_EQ(console.poll_key(), " ") << "the window is what the user sees";
    device.type(" ");
    console.set_other_display_in_front(false);
    EXPECT_EQ(console.poll_key(), "");
  }
}

TEST(SoundTone, ChecksItsRangesAndPassesSeconds) {
  MemoryDevice device;
  Console console(device, "TM4");
  console.sound_tone(100, 2);
  ASSERT_EQ(device.tones().size(), 1u);
  EXPECT_EQ(device.tones()[0].frequency, 100);
  EXPECT_NEAR(device.tones()[0].seconds, 2 / 18.2, 1e-9);
  const struct {
    int frequency;
    double ticks;
  } illegal[] = {{36, 2}, {1, 2}, {-5, 2}, {100, -1}, {100, 65536}};
  for (const auto& c : illegal) {
    try {
      console.sound_tone(c.frequency, c.ticks);
      ADD_FAILURE() << c.frequency << " Hz, " << c.ticks << " ticks";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.error_number, 5);
    }
  }
  console.sound_tone(37, 65535.9);
  console.sound_tone(32767, 0.5);
  EXPECT_EQ(device.tones().size(), 3u);
}

TEST(DiscardKeys, KeyTypedBeforeTheDiscardNeverComesOutAfterIt) {
  // Keys whose bytes have begun to arrive when the keys are discarded are
  // discarded with the rest: the next key waited for is the one typed after.
  const struct {
    const char* what;
    std::string typed_before;
    std::string rest_of_it;  // arrives straight after, before any wait
  } cases[] = {
      {"a lone Escape", "\x1b", ""},
      {"an arrow key split across reads", "\x1b[", "A"},
      {"a function key split across reads", "\x1bO", "P"},
      {"a character split across reads", "\xe2\x88", "\x9a"},
  };
  for (const auto& c : cases) {
    MemoryDevice device;
    Console console(device, "TM4");
    device.type(c.typed_before);
    if (!c.rest_of_it.empty()) device.type(c.rest_of_it);
    device.type_when_waited("x");
    console.discard_keys();
    EXPECT_EQ(console.wait_key(), "x") << c.what;
  }
}

}  // namespace
}  // namespace tally
