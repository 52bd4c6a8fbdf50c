// The terminfo half of the terminal's profile: what the terminal's entry
// says it can do, read with libtinfo as curses programs read it. Facts only;
// what they mean for the programs is judged in terminal_profile.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tally {

// The strings the entry says the special keys send (while keypad-transmit
// mode is on, where the entry has one); empty where the entry has none.
struct TerminfoKeys {
  std::string insert;       // kich1
  std::string delete_key;   // kdch1
  std::string home;         // khome
  std::string end;          // kend
  std::string page_up;      // kpp
  std::string page_down;    // knp
  std::string up;           // kcuu1
  std::string down;         // kcud1
  std::string left;         // kcub1
  std::string right;        // kcuf1
  std::array<std::string, 12> function{};  // kf1 to kf12, F1 first
};

struct TerminalCapabilities {
  // An entry for the terminal's type was found.
  bool entry_found = false;
  // colors: how many colours the entry says the terminal shows; -1 where it
  // does not say (no entry, or an entry without colours: vt100, vt220).
  int colours = -1;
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
  // acsc, smacs and rmacs: the line-drawing set, as pairs of a VT100 line
  // character and the byte that draws it, and the switches into and out of
  // it; empty where the entry has none.
  std::string line_drawing_characters;
  std::string line_drawing_on;
  std::string line_drawing_off;
  // enacs: what makes the set reachable by smacs (on a VT100, the line
  // drawing made the G1 set that SO switches to); empty where none is needed.
  std::string line_drawing_enable;
  TerminfoKeys keys;
};

// The capabilities of the terminal type named (the value of TERM). With no
// name, or a name without an entry, nothing is known: blanks are written
// as spaces, no keypad mode is switched, and the cursor is taken to be
// placeable. The type "dumb" never places the cursor, entry or not.
TerminalCapabilities read_terminal_capabilities(std::string_view terminal_type);

}  // namespace tally
