// Both programs right in the terminals people use: the keys of st, GNU
// screen and tmux without background-colour erase, the scrollback left
// alone, the cursor's shape given back, and the runs without a terminal.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// The number entry typed as st sends its keys, with keypad-transmit mode off
// (ESC [ P Delete, ESC [ 4 h Insert, ESC [ H Home, ESC [ 4 ~ End) and on (the
// VT220 forms its terminfo entry lists after smkx): 1234, Home, Delete, End,
// Backspace, Left, Insert, 9, Ctrl+Left, 5, Ctrl+Right, 1, Enter is 5931.
TEST(TerminalReach, StsKeysEditTheNumberEntry) {
  const struct {
    const char* mode;
    std::string home, del, end, left, insert, ctrl_left, ctrl_right;
  } modes[] = {
      {"keypad-transmit off", "\x1b[H", "\x1b[P", "\x1b[4~", "\x1b[D", "\x1b[4h", "\x1b[1;5D",
       "\x1b[1;5C"},
      {"keypad-transmit on", "\x1b[1~", "\x1b[3~", "\x1b[4~", "\x1bOD", "\x1b[2~", "\x1b[1;5D",
       "\x1b[1;5C"},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.mode);
    PtyTerminal terminal;
    SpawnOptions options;
    options.extra_environment = {"TERM=st-256color"};
    terminal.spawn(TM4_PATH, options);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
    terminal.settle();
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    terminal.type("i");
    ASSERT_TRUE(terminal.wait_for_text(23, 30, "New Digit:  "));
    // One key at a time, as typed: a key's bytes arrive in one burst.
    for (const std::string& key :
         {std::string("1"), std::string("2"), std::string("3"), std::string("4"), mode.home,
          mode.del, mode.end, std::string("\x7f"), mode.left, mode.insert, std::string("9"),
          mode.ctrl_left, std::string("5"), mode.ctrl_right, std::string("1")}) {
      terminal.type(key);
      terminal.pump(60ms);
    }
    terminal.type("\r");
    EXPECT_TRUE(terminal.wait_for_text(23, 30, " 5931 ")) << terminal.row_text(23);
    terminal.type("qy");
    EXPECT_EQ(terminal.wait_exit(), 0);
  }
}

}  // namespace
}  // namespace tally::e2e
