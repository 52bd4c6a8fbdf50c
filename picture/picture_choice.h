// How raysweep's picture is drawn in a terminal: the questions asked of it,
// the way its answers allow, and that way's encoder, made with what the
// terminal's profile says (its colours, its erases, its multiplexer, its
// quirks), each encoder given only its own protocol's arguments. Above the
// encoders (picture_encoder.h), the only part of the picture that knows
// them all.
#pragma once

#include <memory>
#include <string>

#include "vt/terminal_answers.h"
#include "terminal/terminal_geometry.h"
#include "terminal/terminal_profile.h"
#include "picture/picture_encoder.h"

namespace tally {

enum class PictureWay { kitty, sixel, cells };

// A terminal's stated limit on a graphics image below this leaves no room
// for a picture worth drawing in pixels (at 1 x 1 nothing would show): the
// cells draw it instead.
inline constexpr int smallest_useful_image_width = 64;
inline constexpr int smallest_useful_image_height = 48;

// What to ask the terminal before choosing: DA1 last, so that its answer
// closes the batch. Inside a multiplexer no kitty query (tmux would take
// its string for the pane's title).
std::string picture_queries(const TerminalGeometry& geometry, const TerminalProfile& profile);
// The best way the answers allow.
PictureWay choose_picture_way(const TerminalAnswers& answers);
// The encoder of the way: the cells in the profile's colours, erased where
// the terminal's erases paint in the current background (bce), else
// written as spaces; sixel painting whole cells in a terminal that keeps
// one image per cell (mlterm).
std::unique_ptr<PictureEncoder> make_picture_encoder(PictureWay way, const TerminalAnswers& answers,
                                                     const TerminalProfile& profile);

}  // namespace tally
