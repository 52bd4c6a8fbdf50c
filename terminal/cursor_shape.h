// The cursor's shape as the user had it: asked of the terminal at start
// (DECRQSS for DECSCUSR) so that it can be given back at the end.
#pragma once

#include <string>
#include <string_view>

namespace tally {

// DECRQSS asking for the DECSCUSR setting: DCS $ q SP q ST. A terminal that
// knows it answers DCS 1 $ r Ps SP q ST; one that does not, DCS 0 $ r ST, or
// nothing.
inline constexpr std::string_view cursor_shape_request = "\x1bP$q q\x1b\\";

// The DECSCUSR that sets the shape again, from the payload of the answer's
// DCS string (between ESC P and ST: "1$r2 q"); empty for any other string,
// a refusal ("0$r") or a shape number out of DECSCUSR's range (0-6).
std::string cursor_shape_from_answer(std::string_view payload);

// The DECSCUSR that gives the cursor back to the terminal's own default shape
// when the terminal has not said what the shape was: the entry's Se
// (`style_reset`) where it has one; else, for a terminal family that takes
// DECSCUSR 0 as a blinking block although its own cursor is steady
// (rxvt-unicode, whose cursor is a steady block unless the user sets
// cursorBlink or cursorUnderline), that family's default; else DECSCUSR 0.
std::string cursor_shape_default(std::string_view terminal_type, std::string_view style_reset);

}  // namespace tally
