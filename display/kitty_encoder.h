// The picture in kitty's graphics protocol (kitty, WezTerm, Konsole):
// APC G keys ; payload ST, images of 24-bit pixels placed over the cells.
#pragma once

#include <string_view>

#include "console/terminal_answers.h"

namespace tally::kitty {

inline constexpr std::string_view graphics_start = "\x1b_G";
// A query of a 1 x 1 image, which a terminal that speaks the protocol
// answers with "OK" under the same id.
inline constexpr std::string_view query_id = "31";
inline constexpr std::string_view query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Every image of ours, placements and data, gone; no answer.
inline constexpr std::string_view delete_all = "\x1b_Ga=d,d=A,q=2\x1b\\";

// The terminal answered the query above with "OK".
bool query_answered(const TerminalAnswers& answers);

}  // namespace tally::kitty
