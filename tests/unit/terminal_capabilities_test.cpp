#include "terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// The facts of each entry as Debian's terminfo has them (infocmp -1 NAME):
// bce, cup, smkx, rmkx and (infocmp -x) the extended Se. st-256color comes with ncurses-term, xterm-kitty
// with kitty-terminfo, the others with ncurses-base.
TEST(TerminalCapabilities, ReadFromEachTerminalsEntry) {
  const struct {
    const char* type;
    bool background_colour_erase;
    bool cursor_addressing;
    const char* keypad_transmit_on;
    const char* keypad_transmit_off;
    const char* cursor_style_reset;
  } entries[] = {
      {"xterm-256color", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2 q"},
      {"screen", false, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", ""},
      {"tmux-256color", false, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2 q"},
      {"xterm-kitty", false, true, "\x1b[?1h", "\x1b[?1l", ""},
      {"st-256color", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[2 q"},
      {"rxvt-unicode-256color", true, true, "\x1b=", "\x1b>", ""},
      {"vte-256color", true, true, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[1 q"},
      {"linux", true, true, "", "", ""},
      {"dumb", false, false, "", "", ""},
  };
  for (const auto& entry : entries) {
    const TerminalCapabilities capabilities = read_terminal_capabilities(entry.type);
    EXPECT_TRUE(capabilities.entry_found) << entry.type;
    EXPECT_EQ(capabilities.background_colour_erase, entry.background_colour_erase) << entry.type;
    EXPECT_EQ(capabilities.cursor_addressing, entry.cursor_addressing) << entry.type;
    EXPECT_EQ(capabilities.keypad_transmit_on, entry.keypad_transmit_on) << entry.type;
    EXPECT_EQ(capabilities.keypad_transmit_off, entry.keypad_transmit_off) << entry.type;
    EXPECT_EQ(capabilities.cursor_style_reset, entry.cursor_style_reset) << entry.type;
  }
}

// Nothing known: blanks as spaces (no bce), no keypad mode switched, the
// cursor taken to be placeable, except for the type "dumb" itself.
TEST(TerminalCapabilities, AnUnknownOrMissingTypeIsTakenCautiously) {
  for (const char* type : {static_cast<const char*>(nullptr), "", "no-such-terminal-type"}) {
    const TerminalCapabilities capabilities = read_terminal_capabilities(type);
    const std::string name = type == nullptr ? "(no TERM)" : type;
    EXPECT_FALSE(capabilities.entry_found) << name;
    EXPECT_FALSE(capabilities.background_colour_erase) << name;
    EXPECT_TRUE(capabilities.cursor_addressing) << name;
    EXPECT_EQ(capabilities.keypad_transmit_on, "") << name;
    EXPECT_EQ(capabilities.keypad_transmit_off, "") << name;
    EXPECT_EQ(capabilities.cursor_style_reset, "") << name;
  }
  // Read twice in a row, the second answer is the same: nothing of the first stays behind.
  EXPECT_TRUE(read_terminal_capabilities("xterm-256color").background_colour_erase);
  EXPECT_FALSE(read_terminal_capabilities("screen").background_colour_erase);
  EXPECT_TRUE(read_terminal_capabilities("xterm-256color").background_colour_erase);
}

}  // namespace
}  // namespace tally
