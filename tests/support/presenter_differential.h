// The presenter checked against a terminal emulator: random operations on a
// TextScreen (any byte, colours, cursor, windows, scrolling, clears), random
// flushes and resizes; after each flush, libvterm fed only the presenter's
// output must show the model cell by cell and its cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tally {
class TextScreen;
class CellGlyphs;
}

namespace tally::e2e {

class VtermScreen;

// The first difference between the model and what the terminal shows (the
// glyph of each cell by the code page 437 table, its background, and for a
// glyph that is not blank its foreground and blink; the cursor's visibility,
// and while shown its position and shape; beyond the screen, a black
// blank), or the empty text. The terminal's first row shows the screen's
// first_row (2 on a terminal of 24 rows while row 25 is in use).
// glyphs: where the presenter was told other glyphs than UTF-8 (one byte
// each, ASCII or in the VT100's line-drawing set), what they show.
std::string screen_difference(const TextScreen& model, const VtermScreen& terminal,
                              bool true_colour = false, int first_row = 1,
                              const CellGlyphs* glyphs = nullptr);

// The same for a terminal without colours, shown the PC's monochrome look:
// no colour anywhere; reverse video where monochrome_cell lights the
// background; for a glyph that is not blank, bold, underline and blink as it
// says.
std::string monochrome_difference(const TextScreen& model, const VtermScreen& terminal,
                                  int first_row = 1);

// Anything in the presenter's output but the sequences that every terminal
// reads alike: CSI with digits and ';' and a final the presenter may use
// (CUP, CUU/CUD/CUF/CUB, CHA, ECH, EL, ED, SGR), line wrap and cursor
// visibility, the cursor's shape, RI, and CR, LF and BS. Returns the offending
// part, or the empty text.
// line_drawing: the VT100's switches to its line-drawing set and back
// (ESC ( 0, ESC ( B) are allowed too.
std::string foreign_sequence(std::string_view bytes, bool line_drawing = false);

struct DifferentialRun {
  std::uint64_t operations = 0;  // screen operations, flushes and resizes
  std::uint64_t flushes = 0;
  std::uint64_t compared = 0;  // flushes whose screen was compared (the terminal big enough)
  std::uint64_t resizes = 0;
  std::uint64_t bytes = 0;  // presenter output in all
  // FNV-1a of the presenter's output in all: the same bytes give the same
  // digest, so a change that means to keep the bytes can show it did.
  std::uint64_t digest = 0xcbf29ce484222325;
  bool true_colour = false;
  // The terminal's erases paint in the pen's background (bce); without it
  // the presenter writes blanks as spaces and the terminal erases in its own.
  bool background_colour_erase = true;
  // Each line feed sent as CR LF, as the terminal driver does when the keys
  // come from a pipe and output processing stays on.
  bool output_processing = false;
  std::string mismatch;  // the first difference found; empty if none
};

// What the presenter is told of the terminal in a run: colours and UTF-8;
// no colours (the monochrome look); or a codeset of ASCII alone, where every
// other character is drawn in the VT100's line-drawing set or as an ASCII
// look-alike.
enum class DifferentialLook { colours, monochrome, line_drawing };

// Runs until the number of operations or the first mismatch. The same seed
// gives the same run.
DifferentialRun run_presenter_differential(std::uint64_t seed, std::uint64_t operations,
                                           DifferentialLook look = DifferentialLook::colours);

}  // namespace tally::e2e
