/*
 * Appends only the bare parameter to the output, with no CSI, separator or final 'm', so the
 * caller joins several with ';' and frames them, as esc::SGR does.
 */
#include "vt/colour_parameter.h"

#include <cstddef>

#include "vt/escape_sequences.h"
#include "console/pc_colours.h"

namespace tally {

void append_colour_parameter(std::string& out, int pc_colour, ColourRole role, ColourDepth depth) {
  const bool foreground = role == ColourRole::foreground;
  if (depth == ColourDepth::true_colour) {
    // The index is not checked here: the caller keeps pc_colour within 0-15.
    const Rgb& rgb = pc_palette[static_cast<std::size_t>(pc_colour)];
    out += foreground ? "38;2;" : "48;2;";
    esc::append_number(out, rgb.red);
    out += ';';
    esc::append_number(out, rgb.green);
    out += ';';
    esc::append_number(out, rgb.blue);
    return;
  }
  // SGR 30-37 and 40-47 for the normal eight, 90-97 and 100-107 for the
  // bright ones.
  const int ansi = pc_to_ansi_colour(pc_colour);
  // Bright ANSI colour 12 gives 90 + 12 - 8 = 94 as foreground, 104 as background.
  esc::append_number(out, ansi < bright ? (foreground ? 30 : 40) + ansi
                                        : (foreground ? 90 : 100) + ansi - bright);
}

}  // namespace tally
