// A random session of a few thousand keys typed into tm4 on a pseudo-terminal:
// the emulator's final screen must be the screen the same keys give on the
// in-memory console, cell for cell, colours and cursor included. The keys
// come from a small model of where the session is (title, menu, entry,
// quit prompt), so that they wander through every screen without ending it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/tool_session.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

class SessionKeys {
 public:
  explicit SessionKeys(unsigned seed) : random_(seed) {}

  // At least count keys, ending in the menu.
  std::vector<std::string> make(int count) {
    std::vector<std::string> keys;
    while (static_cast<int>(keys.size()) < count || state_ != State::menu) next(keys);
    return keys;
  }

 private:
  enum class State { title, menu, entry };

  std::string pick(const std::vector<std::string>& choices) {
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_)];
  }
  bool chance(int percent) { return std::uniform_int_distribution<int>(1, 100)(random_) <= percent; }

  void next(std::vector<std::string>& keys) {
    switch (state_) {
      case State::title: {
        // Anything but the space bar changes nothing on the title.
        const std::string key = pick({"x", "q", "\r", "\x1b[A", "\x03", "5", " "});
        keys.push_back(key);
        if (key == " ") state_ = State::menu;
        return;
      }
      case State::menu: {
        const std::string key = pick({"a", "b", "r", "t", "A", "B", "R", "T", "i", "I", "q", "Q",
                                       "4", "6", "6", "4", " ", "x", "5", "\x03", "\x1b[A",
                                       "\x1b[B", "\x1bOP", "\x1b[15~", "\r"});
        keys.push_back(key);
        if (key == "6") selection_ = selection_ % 12 + 1;
        if (key == "4") selection_ = (selection_ + 10) % 12 + 1;
        const std::string letters = "ABIRTQ";
        for (std::size_t at = 0; at < letters.size(); ++at)
          if (key.size() == 1 && (key[0] == letters[at] || key[0] == letters[at] - 'A' + 'a'))
            selection_ = static_cast<int>(at) + 1;
        const bool runs = key == " " || (key.size() == 1 && letters.find(static_cast<char>(
                                             key[0] & ~0x20)) != std::string::npos);
        if (runs && selection_ == 3) {
          state_ = State::entry;
          entry_keys_ = 0;
        }
        if (runs && selection_ == 6) {
          // The quit prompt: now and then a wrong key (the tone), then No.
          if (chance(20)) {
            keys.push_back(pick({"x", "5", " "}));
            ++wrong_keys;
          }
          keys.push_back(pick({"n", "N"}));
        }
        return;
      }
      case State::entry: {
        if (entry_keys_ >= 8 || chance(12)) {
          keys.push_back("\r");
          state_ = State::menu;
          return;
        }
        if (chance(3)) {
          // A line that breaks the one-item rule asks again.
          keys.push_back(",");
          keys.push_back("\r");
          entry_keys_ = 0;
          return;
        }
        const std::string key =
            pick({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", " ", "\x1b[D",
                  "\x1b[C", "\x1b[H", "\x1b[F", "\x7f", "\x1b[3~", "\x1b[2~", "\x15", "\t",
                  "\xc3\xa9", "\xe2\x99\xa5"});
        keys.push_back(key);
        ++entry_keys_;
        return;
      }
    }
  }

  std::mt19937 random_;
  State state_ = State::title;
  int selection_ = 1;
  int entry_keys_ = 0;

 public:
  int wrong_keys = 0;  // at the quit prompt, each a tone
};

std::string joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) out += key;
  return out;
}

TEST(Tm4RandomSession, EndsOnTheScreenTheSameKeysGiveInMemory) {
  // A seed whose keys never stop the program (an entry can overflow, say):
  // the comparison is of a session that is still going.
  std::vector<std::string> keys;
  MemorySession expected;
  for (unsigned seed = 1; seed <= 50; ++seed) {
    SessionKeys session(seed);
    keys = session.make(3000);
    expected = run_in_memory({joined(keys)});
    // The model of the session kept step with the program: no more tones
    // than the wrong keys it meant to give at the quit prompt.
    ASSERT_LE(expected.tones, session.wrong_keys) << "seed " << seed;
    if (expected.stop && expected.stop->kind == StopKind::orderly_end) break;
  }
  ASSERT_TRUE(expected.stop && expected.stop->kind == StopKind::orderly_end)
      << "every seed's session stopped";

  PtyTerminal terminal;
  const termios before = terminal.settings();
  SpawnOptions options;
  options.extra_environment = {"SDL_AUDIODRIVER=dummy"};
  terminal.spawn(TM4_PATH, options);
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
  // In pieces of whole keys, as a fast typist's bursts arrive.
  std::string piece;
  for (const std::string& key : keys) {
    piece += key;
    if (piece.size() >= 48) {
      terminal.type(piece);
      terminal.pump(std::chrono::milliseconds(0));
      piece.clear();
    }
  }
  terminal.type(piece);
  terminal.settle(300ms);
  const ShownScreen wanted = expected_screen(expected.screen);
  EXPECT_TRUE(terminal.wait_until([&] { return difference(wanted, shown_screen(terminal)).empty(); },
                                  20000ms))
      << difference(wanted, shown_screen(terminal));
  terminal.type("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

}  // namespace
}  // namespace tally::e2e
