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
  // An unset TERM reaches here as the empty name.
  for (const char* type : {"", "no-such-terminal-type"}) {
    const TerminalCapabilities capabilities = read_terminal_capabilities(type);
    const std::string name = *type == '\0' ? "(no TERM)" : type;
    EXPECT_FALSE(capabilities.entry_found) << name;
    EXPECT_FALSE(capabilities.background_colour_erase) << name;
    EXPECT_TRUE(capabilities.cursor_addressing) << name;
    EXPECT_EQ(capabilities.keypad_transmit_on, "") << name;
    EXPECT_EQ(capabilities.keypad_transmit_off, "") << name;
    EXPECT_EQ(capabilities.cursor_style_reset, "") << name;
    EXPECT_EQ(capabilities.colours, -1) << name;
    EXPECT_EQ(capabilities.line_drawing_on, "") << name;
    EXPECT_EQ(capabilities.keys.insert, "") << name;
  }
  // Read twice in a row, the second answer is the same: nothing of the first stays behind.
  EXPECT_TRUE(read_terminal_capabilities("xterm-256color").background_colour_erase);
  EXPECT_FALSE(read_terminal_capabilities("screen").background_colour_erase);
  EXPECT_TRUE(read_terminal_capabilities("xterm-256color").background_colour_erase);
}

// The colours, the line-drawing set and the keys as infocmp -1 NAME shows
// them (ncurses-base): xterm's colours and G0 switch, screen's and vt100's
// SO/SI, ansi's SGR 11 and 10 and its CSI L for Insert; vt100 says no colours
// and has no Insert or Home.
TEST(TerminalCapabilities, ColoursLineDrawingAndKeysFromTheEntry) {
  const struct {
    const char* type;
    int colours;
    const char* line_drawing_on;
    const char* line_drawing_off;
    const char* acsc_start;
    const char* insert;
    const char* home;
    const char* up;
    const char* f1;
    const char* f12;
  } entries[] = {
      {"xterm-256color", 256, "\x1b(0", "\x1b(B", "``aaffgg", "\x1b[2~", "\x1bOH", "\x1bOA", "\x1bOP",
       "\x1b[24~"},
      {"screen", 8, "\x0e", "\x0f", "++,,--..", "\x1b[2~", "\x1b[1~", "\x1bOA", "\x1bOP", "\x1b[24~"},
      {"vt100", -1, "\x0e", "\x0f", "``aaffgg", "", "", "\x1bOA", "\x1bOP", ""},
      {"ansi", 8, "\x1b[11m", "\x1b[10m", "+\x10,\x11", "\x1b[L", "\x1b[H", "\x1b[A", "", ""},
      {"linux", 8, "\x0e", "\x0f", "++,,--..", "\x1b[2~", "\x1b[1~", "\x1b[A", "\x1b[[A", "\x1b[24~"},
  };
  for (const auto& entry : entries) {
    const TerminalCapabilities capabilities = read_terminal_capabilities(entry.type);
    EXPECT_EQ(capabilities.colours, entry.colours) << entry.type;
    EXPECT_EQ(capabilities.line_drawing_on, entry.line_drawing_on) << entry.type;
    EXPECT_EQ(capabilities.line_drawing_off, entry.line_drawing_off) << entry.type;
    EXPECT_TRUE(capabilities.line_drawing_characters.starts_with(entry.acsc_start))
        << entry.type << ": " << capabilities.line_drawing_characters;
    EXPECT_EQ(capabilities.keys.insert, entry.insert) << entry.type;
    EXPECT_EQ(capabilities.keys.home, entry.home) << entry.type;
    EXPECT_EQ(capabilities.keys.up, entry.up) << entry.type;
    EXPECT_EQ(capabilities.keys.function[0], entry.f1) << entry.type;
    EXPECT_EQ(capabilities.keys.function[11], entry.f12) << entry.type;
  }
}

}  // namespace
}  // namespace tally
