// What the terminal can do, as its terminfo entry says (read with libtinfo,
// as curses programs do): whether erases paint in the current background,
// the keypad-transmit mode's switches, the cursor's default shape, and
// whether the cursor can be placed at all.
#pragma once

#include <string>

namespace tally {

struct TerminalCapabilities {
  // An entry for the terminal's type was found.
  bool entry_found = false;
  // bce: ECH, EL and ED paint the erased cells in the current background.
  // Without it (GNU screen, tmux, kitty) erased cells take the terminal's own
  // background, so blanks are written as spaces instead.
  bool background_colour_erase = false;
  // cup: the cursor can be moved to any cell. A terminal without it (TERM=dumb,
  // an editor's shell buffer) cannot show a full screen.
  bool cursor_addressing = true;
  // smkx and rmkx: keypad-transmit mode on and off; empty where the entry has
  // none. While it is on, the editing keys send the forms the entry lists.
  std::string keypad_transmit_on;
  std::string keypad_transmit_off;
  // Se: the sequence that gives the cursor the terminal's own default shape
  // (xterm and st: a steady block, "\x1b[2 q"); empty where the entry has none.
  std::string cursor_style_reset;
};

// The capabilities of the terminal type named (the value of TERM). With no
// name, or a name without an entry, nothing is known: blanks are written
// as spaces, no keypad mode is switched, and the cursor is taken to be
// placeable. The type "dumb" never places the cursor, entry or not.
TerminalCapabilities read_terminal_capabilities(const char* terminal_type);

}  // namespace tally
