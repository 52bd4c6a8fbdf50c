// The SGR parameter that sets a PC colour on a terminal, one function for
// everything that draws with SGR: the text screen's presenter and raysweep's
// picture in cells alike.
#pragma once

#include <string>

namespace tally {

// Which of a cell's colours the parameter sets.
enum class ColourRole { foreground, background };

// How many colours the terminal takes: the 16 ANSI colours, or any 24-bit
// colour (COLORTERM=truecolor), which shows the PC palette exactly.
enum class ColourDepth { ansi_16, true_colour };

// Appends the parameter for pc_colour (0-15): "34" or "104" with 16 colours,
// "38;2;r;g;b" or "48;2;r;g;b" with 24-bit colour.
void append_colour_parameter(std::string& out, int pc_colour, ColourRole role, ColourDepth depth);

}  // namespace tally
