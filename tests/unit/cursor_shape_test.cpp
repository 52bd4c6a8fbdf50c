#include "terminal/cursor_shape.h"

#include <gtest/gtest.h>

#include "terminal/terminal_profile.h"

namespace tally {
namespace {

// DECRQSS answers as xterm documents them (ctlseqs: DCS Ps $ r Pt ST, Ps 1
// for a valid request, Pt the setting's own sequence without CSI) and the
// DECSCUSR (CSI Ps SP q) that sets the same shape again.
TEST(CursorShape, TheAnswerGivesTheSequenceThatSetsItAgain) {
  const struct {
    const char* payload;
    const char* restore;
  } answers[] = {
      {"1$r1 q", "\x1b[1 q"},  // blinking block
      {"1$r2 q", "\x1b[2 q"},  // steady block
      {"1$r3 q", "\x1b[3 q"},  // blinking underline
      {"1$r4 q", "\x1b[4 q"},  // steady underline
      {"1$r5 q", "\x1b[5 q"},  // blinking bar
      {"1$r6 q", "\x1b[6 q"},  // steady bar
      {"1$r0 q", "\x1b[0 q"},  // the terminal's default
      {"1$r q", "\x1b[0 q"},   // no number: the default too
  };
  for (const auto& answer : answers)
    EXPECT_EQ(cursor_shape_from_answer(answer.payload), answer.restore) << answer.payload;
}

TEST(CursorShape, AnythingElseGivesNothingBack) {
  for (const char* payload : {"0$r", "0$r2 q", "1$r7 q", "1$r12 q", "1$r2", "1$r2 m", "1$rx q",
                              "", "$q q", "1$r\x1b[2J q"})
    EXPECT_EQ(cursor_shape_from_answer(payload), "") << payload;
}

// With no answer from the terminal, the shape given back for each terminal
// type: its entry's Se as infocmp -x shows it (xterm, st, tmux: the steady
// block of "\x1b[2 q"; VTE: "\x1b[1 q"); rxvt-unicode, whose entries have
// no Se and which takes DECSCUSR 0 as a blinking block (urxvt(7)), gets its
// own default, a steady block (urxvt(1): cursorBlink and cursorUnderline
// false); any other type DECSCUSR 0.
TEST(CursorShape, WithoutAnAnswerTheTerminalsOwnDefaultIsGivenBack) {
  const struct {
    const char* type;
    const char* restore;
  } entries[] = {
      {"xterm-256color", "\x1b[2 q"},
      {"st-256color", "\x1b[2 q"},
      {"tmux-256color", "\x1b[2 q"},
      {"vte-256color", "\x1b[1 q"},
      {"rxvt-unicode", "\x1b[2 q"},
      {"rxvt-unicode-256color", "\x1b[2 q"},
      {"screen", "\x1b[0 q"},
      {"xterm-kitty", "\x1b[0 q"},
      {"linux", "\x1b[0 q"},
      {"no-such-terminal-type", "\x1b[0 q"},
      {"", "\x1b[0 q"},
  };
  for (const auto& entry : entries) {
    TerminalEnvironment environment;
    environment.term = entry.type;
    EXPECT_EQ(cursor_shape_default(read_terminal_profile(environment)), entry.restore) << entry.type;
  }
}

// The entry's own reset wins over the family's default.
TEST(CursorShape, TheEntrysResetComesFirst) {
  TerminalProfile rxvt;
  rxvt.steady_block_cursor_by_default = true;
  rxvt.terminfo.cursor_style_reset = "\x1b[4 q";
  EXPECT_EQ(cursor_shape_default(rxvt), "\x1b[4 q");
  rxvt.terminfo.cursor_style_reset = "";
  EXPECT_EQ(cursor_shape_default(rxvt), "\x1b[2 q");
  TerminalProfile xterm;
  xterm.terminfo.cursor_style_reset = "\x1b[6 q";
  EXPECT_EQ(cursor_shape_default(xterm), "\x1b[6 q");
  EXPECT_EQ(cursor_shape_default(TerminalProfile{}), "\x1b[0 q");
}

}  // namespace
}  // namespace tally
