// The cursor's shape as the user had it: asked of the terminal at start
// (DECRQSS for DECSCUSR) so that it can be given back at the end.
#pragma once

#include <string>
#include <string_view>

#include "terminal/terminal_profile.h"
#include "vt/escape_sequences.h"

namespace tally {

// DECRQSS asking for the DECSCUSR setting: DCS $ q SP q ST. A terminal that
// knows it answers DCS 1 $ r Ps SP q ST; one that does not, DCS 0 $ r ST, or
// nothing.
inline constexpr std::string_view decrqss_decscusr = "$q q";
inline constexpr std::string_view cursor_shape_request =
    esc::Joined<esc::DCS, decrqss_decscusr, esc::ST>::text;

// The DECSCUSR that sets the shape again, from the payload of the answer's
// DCS string (between ESC P and ST: "1$r2 q"); empty for any other string,
// a refusal ("0$r") or a shape number out of DECSCUSR's range (0-6).
std::string cursor_shape_from_answer(std::string_view payload);

// The DECSCUSR that gives the cursor back to the terminal's own default shape
// when the terminal has not said what the shape was: the entry's Se where it
// has one; else, for a terminal whose own default is a steady block that
// DECSCUSR 0 does not give back (the profile says which), the steady block;
// else DECSCUSR 0.
std::string cursor_shape_default(const TerminalProfile& profile);

}  // namespace tally
