// One description of the terminal the programs draw on: its environment
// (TERM, COLORTERM, the multiplexers' variables, the locale's codeset) and
// its terminfo entry, each read once at start, and every judgement made
// from them in one place. The device hands it whole to the parts that need
// it: the presenter, the input, the cursor's shape and raysweep's picture.
//
// A correction for a terminal known by its name is one line in
// judge_by_names (terminal_profile.cpp) and a case in its test.
#pragma once

#include <string>

#include "terminal/terminal_capabilities.h"
#include "vt/colour_parameter.h"

namespace tally {

// What the profile is read from: the variables' values (a variable set but
// empty counts as unset) and the codeset of the user's locale.
struct TerminalEnvironment {
  std::string term;         // TERM
  std::string colour_term;  // COLORTERM
  std::string tmux;         // TMUX: set by tmux in its panes
  std::string sty;          // STY: set by GNU screen in its windows
  std::string mlterm;       // MLTERM: set by mlterm in the shell it starts
  // nl_langinfo(CODESET) in the user's LC_CTYPE locale: "UTF-8",
  // "ISO-8859-1", "ANSI_X3.4-1968" (C and POSIX).
  std::string codeset;
};

// The terminal multiplexer the program runs in, which keeps a screen of its
// own between the program and the terminal.
enum class Multiplexer { none, tmux, screen };

struct TerminalProfile {
  // TERM as set; empty when unset.
  std::string type;
  // What the entry says (all "not known" without one).
  TerminalCapabilities terminfo;
  // The colours the screens and raysweep's cells are drawn with: 24-bit
  // where COLORTERM asks for it, except inside GNU screen, which passes what
  // its entry says; else the 16 ANSI colours.
  ColourDepth colour_depth = ColourDepth::ansi_16;
  Multiplexer multiplexer = Multiplexer::none;
  // The terminal keeps one image per cell (mlterm): a later image in a cell
  // replaces the earlier one whole.
  bool one_image_per_cell = false;
  // DECSCUSR 0 does not give this terminal's own cursor back (rxvt-unicode
  // takes it as a blinking block, while its own cursor is a steady block
  // unless the user set cursorBlink or cursorUnderline): without the entry's
  // Se the steady block is given back instead.
  bool steady_block_cursor_by_default = false;
  // The locale's codeset, for the characters the screens can be drawn with.
  std::string codeset;
};

// The environment of this process: the variables, and the codeset of the
// locale LC_ALL, LC_CTYPE and LANG name (as setlocale(LC_CTYPE, "") would
// take it, without changing the program's own locale).
TerminalEnvironment process_terminal_environment();

// The profile from an environment and the entry already read: pure, for
// the tests.
TerminalProfile judge_terminal_profile(const TerminalEnvironment& environment,
                                       const TerminalCapabilities& terminfo);

// The profile of an environment, its TERM's entry read from terminfo.
TerminalProfile read_terminal_profile(const TerminalEnvironment& environment);

// This process's terminal: read once by a program's main, before anything
// reaches the terminal.
TerminalProfile read_terminal_profile();

// Running inside tmux or GNU screen.
inline bool inside_multiplexer(const TerminalProfile& profile) {
  return profile.multiplexer != Multiplexer::none;
}

}  // namespace tally
