// How raysweep's picture is drawn in a terminal: the questions asked of it,
// the way its answers allow, and that way's encoder, made with what the
// terminal's description says. Above the encoders (picture_encoder.h), the
// only part of the picture that knows them all.
#pragma once

#include <memory>
#include <string>

#include "vt/colour_parameter.h"
#include "vt/terminal_answers.h"
#include "terminal/terminal_geometry.h"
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
std::string picture_queries(const TerminalGeometry& geometry, bool inside_multiplexer);
// The best way the answers allow.
PictureWay choose_picture_way(const TerminalAnswers& answers);
// depth: the cells' colours. erases_in_background: the terminal's erases
// paint in the current background (bce); else blanks are written as
// spaces. one_image_per_cell: the terminal keeps one image per cell
// (mlterm), so that a sixel frame paints whole cells.
std::unique_ptr<PictureEncoder> make_picture_encoder(PictureWay way, const TerminalAnswers& answers,
                                                     ColourDepth depth, bool erases_in_background,
                                                     bool one_image_per_cell);

}  // namespace tally
