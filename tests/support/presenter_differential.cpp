/*
 * Drives a TextScreen with seeded random operations and checks, at the flushes among them, that
 * the bytes TerminalPresenter renders make a libvterm terminal show the same screen. The bytes
 * first pass foreign_sequence, which rejects control sequences outside a fixed set, then whatever
 * the simulated terminal does to them (erases without bce, line feeds turned into CR LF), and then
 * reach the VtermScreen. The comparers read that screen cell by cell against the model and return
 * a text that is empty when nothing differs. Model, presenter, emulator and size live for the
 * whole run, so a flush builds on what earlier ones left.
 */
#include "tests/support/presenter_differential.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <string_view>

#include "console/cp437.h"
#include "console/pc_colours.h"
#include "vt/terminal_presenter.h"
#include "console/text_screen.h"
#include "tests/support/no_bce_terminal.h"
#include "tests/support/vterm_screen.h"

namespace tally::e2e {

namespace {

// Terminal sizes the run switches between: big enough ones, and ones too
// small for the screen (fewer than 80 columns or fewer than 24 rows).
constexpr TerminalSize sizes[] = {
    {25, 80}, {25, 80}, {30, 100}, {26, 81}, {40, 132},  // the screen fits
    {24, 80}, {24, 80}, {24, 100},                       // 24 of its rows at a time
    {20, 60}, {30, 79}, {23, 80},  {10, 40}, {25, 79},   // too small
};

}  // namespace

// Returns a description of the first thing in the output that is outside the allowed set, or an
// empty string. Each call judges its bytes alone, so a sequence cut off at the end counts as
// foreign.
std::string foreign_sequence(std::string_view bytes, bool line_drawing) {
  constexpr std::string_view finals = "HABCDGXKJm";
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // Where char is signed, a UTF-8 byte such as 0xE2 would be -30 without the cast, fall below
    // 0x20 and be reported as a control byte.
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == '\r' || byte == '\n' || byte == '\b') continue;
    if (byte == 0x7f) return "DEL";
    if (byte >= 0x20) continue;
    if (bytes.substr(at, 2) == "\x1bM") {  // RI
      ++at;
      continue;
    }
    if (line_drawing &&
        (bytes.substr(at, 3) == "\x1b(0" || bytes.substr(at, 3) == "\x1b(B")) {
      at += 2;
      continue;
    }
    if (byte != 0x1b || at + 1 >= bytes.size() || bytes[at + 1] != '[')
      return "control byte " + std::to_string(byte);
    // For "\x1b[12;5H" this runs over the digits and the semicolon and stops at the H, which is
    // then looked up in finals.
    std::size_t end = at + 2;
    const bool is_private = end < bytes.size() && bytes[end] == '?';
    if (is_private) ++end;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
      ++end;
    const std::string_view sequence = bytes.substr(at, end + 1 - at);
    // The private sequences are matched whole, the others by their final byte. A space is accepted
    // only as part of the cursor-shape sequence, as in "\x1b[2 q". The test of end comes first
    // because the scan may have run to the end of the bytes.
    const bool allowed =
        end < bytes.size() &&
        (is_private ? (sequence == "\x1b[?7l" || sequence == "\x1b[?25h" || sequence == "\x1b[?25l")
                    : finals.find(bytes[end]) != std::string_view::npos ||
                          (bytes[end] == ' ' && end + 1 < bytes.size() && bytes[end + 1] == 'q'));
    // Drops the ESC, so that the message itself does not send a control byte to the console it is
    // printed on.
    if (!allowed) return "sequence " + std::string(sequence.substr(1));
    // Leaves at on the last byte of the sequence, which the loop's increment then steps past; the
    // cursor-shape sequence has one byte more, the q after the space.
    at = bytes[end] == ' ' ? end + 1 : end;
  }
  return {};
}

namespace {

// The colour a terminal shows for a PC colour: an ANSI index, or the
// palette's 24-bit value as the emulator reports it.
int shown_colour(int pc_colour, bool true_colour) {
  // The offset of 1000 keeps 24-bit values apart from the ANSI indexes 0 to 15: red 0, green 0,
  // blue 0xAA gives 1170, and a 24-bit black gives 1000 rather than 0.
  if (!true_colour) return pc_to_ansi_colour(pc_colour);
  const Rgb& rgb = pc_palette[pc_colour];
  return 1000 + (rgb.red << 16 | rgb.green << 8 | rgb.blue);
}

std::string describe(const char* what, int row, int column, const std::string& expected,
                     const std::string& got) {
  std::ostringstream text;
  text << what << " at row " << row << " column " << column << ": expected " << expected
       << ", terminal shows " << got;
  return text.str();
}

// The VT100's line-drawing characters as a terminal shows them.
char32_t drawn_line_character(char line_character) {
  switch (line_character) {
    case '`': return 0x25C6;
    case 'a': return 0x2592;
    case 'f': return 0x00B0;
    case 'g': return 0x00B1;
    case 'j': return 0x2518;
    case 'k': return 0x2510;
    case 'l': return 0x250C;
    case 'm': return 0x2514;
    case 'n': return 0x253C;
    case 'q': return 0x2500;
    case 't': return 0x251C;
    case 'u': return 0x2524;
    case 'v': return 0x2534;
    case 'w': return 0x252C;
    case 'x': return 0x2502;
    // libvterm draws these two slanted: ⩽ and ⩾.
    case 'y': return 0x2A7D;
    case 'z': return 0x2A7E;
    case '{': return 0x03C0;
    case '|': return 0x2260;
    case '}': return 0x00A3;
    case '~': return 0x00B7;
    default: return static_cast<unsigned char>(line_character);
  }
}

}  // namespace

// Returns the first difference in glyphs, colours, blink or cursor. Terminal row r is held against
// model row r + first_row - 1, so with first_row 2 the top line must show the model's row 2. A
// null glyphs means the terminal is sent UTF-8.
std::string screen_difference(const TextScreen& model, const VtermScreen& terminal,
                              bool true_colour, int first_row, const CellGlyphs* glyphs) {
  const int rows = std::min(terminal.rows(), screen_rows);
  // Beyond the screen every cell is a black blank, never the terminal's own.
  const int outside = shown_colour(black, true_colour);
  // Rows that the screen reaches are checked only to the right of it, rows below it from column 1.
  // With a 25 by 80 screen on a 30 by 100 terminal that is columns 81 to 100 of rows 1 to 25, and
  // all of rows 26 to 30.
  for (int row = 1; row <= terminal.rows(); ++row)
    for (int column = row <= rows ? screen_columns + 1 : 1; column <= terminal.columns();
         ++column) {
      const ScreenCell shown = terminal.cell(row, column);
      if (!(shown.text.empty() || shown.text == " ") || shown.background != outside)
        return describe("outside the screen", row, column, "a black blank",
                        "\"" + shown.text + "\" on " + std::to_string(shown.background));
    }
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = model.cell(row + first_row - 1, column);
      const ScreenCell shown = terminal.cell(row, column);
      // The table's glyph; the no-break space goes out as a plain space.
      char32_t glyph = cp437_code_points[cell.code];
      if (glyph == 0x00A0) glyph = 0x0020;
      // Outside UTF-8: the set's character, or the ASCII byte sent.
      if (glyphs != nullptr && glyph != 0x0020) {
        const std::string& bytes = glyphs->bytes(cell.code);
        glyph = glyphs->in_line_drawing(cell.code) ? drawn_line_character(bytes[0])
                                                   : static_cast<unsigned char>(bytes[0]);
      }
      const std::string expected = utf8_of(glyph);
      // A cell the presenter erased reads back empty and one it wrote reads back as a space; both
      // must count as the same blank.
      const std::string text = shown.text.empty() ? " " : shown.text;
      if (text != expected) return describe("glyph", row, column, expected, text);
      // Compared before blanks are skipped, since a blank still shows its background. The message
      // gives the PC number wanted beside the emulator's value, which follows shown_colour's
      // numbering.
      if (shown.background != shown_colour(cell.background, true_colour))
        return describe("background", row, column, std::to_string(cell.background),
                        std::to_string(shown.background));
      // A blank's foreground and blink show nowhere.
      if (glyph == 0x0020) continue;
      if (shown.foreground != shown_colour(cell.foreground, true_colour))
        return describe("foreground", row, column, std::to_string(cell.foreground),
                        std::to_string(shown.foreground));
      if (shown.blink != cell.blink)
        return describe("blink", row, column, std::to_string(cell.blink),
                        std::to_string(shown.blink));
    }
  // Position and shape are compared only while the cursor is visible; a hidden one may stand
  // anywhere.
  if (terminal.cursor_visible() != model.cursor_visible())
    return "cursor visibility: expected " + std::to_string(model.cursor_visible());
  if (model.cursor_visible()) {
    // The model's cursor can stand past the last column after a full line, where a terminal keeps
    // it on that column: with 80 columns, 81 is compared as 80.
    const int column = model.cursor_column() > screen_columns ? screen_columns
                                                              : model.cursor_column();
    const int row = model.cursor_row() - first_row + 1;
    if (terminal.cursor_row() != row || terminal.cursor_column() != column)
      return describe("cursor", row, column, "the cursor",
                      "it at row " + std::to_string(terminal.cursor_row()) + " column " +
                          std::to_string(terminal.cursor_column()));
    // libvterm's shapes: 1 block (the half block's steady block), 2 underline.
    const int shape = model.cursor_shape() == CursorShape::underline ? 2 : 1;
    if (terminal.cursor_shape() != shape)
      return "cursor shape: expected " + std::to_string(shape) + ", terminal shows " +
             std::to_string(terminal.cursor_shape());
  }
  return {};
}

// The counterpart of screen_difference for a terminal without colours, comparing cells only.
// Attributes carry the look here, so both colours of a cell must read back as -1, the terminal's
// default.
std::string monochrome_difference(const TextScreen& model, const VtermScreen& terminal,
                                  int first_row) {
  const int rows = std::min(terminal.rows(), screen_rows);
  for (int row = 1; row <= terminal.rows(); ++row)
    for (int column = row <= rows ? screen_columns + 1 : 1; column <= terminal.columns();
         ++column) {
      const ScreenCell shown = terminal.cell(row, column);
      if (!(shown.text.empty() || shown.text == " ") || shown.background != -1 || shown.reverse)
        return describe("outside the screen", row, column, "a dark blank",
                        "\"" + shown.text + "\" on " + std::to_string(shown.background) +
                            (shown.reverse ? " reversed" : ""));
    }
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= screen_columns; ++column) {
      // The model keeps its full colours; monochrome_cell reduces them first, and the attributes
      // expected below follow from the reduced cell.
      const Cell cell = monochrome_cell(model.cell(row + first_row - 1, column));
      const ScreenCell shown = terminal.cell(row, column);
      char32_t glyph = cp437_code_points[cell.code];
      if (glyph == 0x00A0) glyph = 0x0020;
      const std::string expected = utf8_of(glyph);
      const std::string text = shown.text.empty() ? " " : shown.text;
      if (text != expected) return describe("glyph", row, column, expected, text);
      if (shown.background != -1 || shown.foreground != -1)
        return describe("colour", row, column, "none",
                        std::to_string(shown.foreground) + " on " + std::to_string(shown.background));
      // A background other than black can only be shown by reverse video, so it is expected
      // exactly there, blanks included.
      const bool lit = cell.background != black;
      if (shown.reverse != lit)
        return describe("reverse", row, column, std::to_string(lit), std::to_string(shown.reverse));
      if (glyph == 0x0020) continue;
      // White asks for bold, blue for underline, and light blue for both at once.
      const bool bold = cell.foreground == white || cell.foreground == light_blue;
      const bool underline = cell.foreground == blue || cell.foreground == light_blue;
      if (shown.bold != bold)
        return describe("bold", row, column, std::to_string(bold), std::to_string(shown.bold));
      if (shown.underline != underline)
        return describe("underline", row, column, std::to_string(underline),
                        std::to_string(shown.underline));
      if (shown.blink != cell.blink)
        return describe("blink", row, column, std::to_string(cell.blink),
                        std::to_string(shown.blink));
    }
  return {};
}

namespace {

// Random texts: any byte, with runs of blanks and of repeated characters,
// which the presenter sends differently.
std::string random_text(std::mt19937_64& random) {
  // The length drawn is a minimum of 0 to 89, not a limit: a last run of 12 added to 88 characters
  // gives 100, so texts can be longer than a line.
  std::string text;
  const int length = static_cast<int>(random() % 90);
  while (static_cast<int>(text.size()) < length) {
    const int kind = static_cast<int>(random() % 4);
    const int run = 1 + static_cast<int>(random() % 12);
    if (kind == 0) text.append(static_cast<std::size_t>(run), ' ');
    else if (kind == 1) text.append(static_cast<std::size_t>(run), static_cast<char>(random()));
    else text += static_cast<char>(random());
  }
  return text;
}

}  // namespace

DifferentialRun run_presenter_differential(std::uint64_t seed, std::uint64_t operations,
                                           DifferentialLook look) {
  std::mt19937_64 random(seed);
  DifferentialRun run;
  // These draws come before the look is applied, and the look draws nothing itself, so a seed
  // starts the operations from the same point of the random sequence in each look.
  run.true_colour = random() % 2 == 0;
  run.output_processing = random() % 2 == 0;
  run.background_colour_erase = random() % 2 == 0;
  TextScreen screen;
  TerminalLook told;
  told.colours = run.true_colour ? ColourDepth::true_colour : ColourDepth::ansi_16;
  told.blanks = run.background_colour_erase ? BlankCells::erased : BlankCells::written_as_spaces;
  if (look == DifferentialLook::monochrome) {
    told.monochrome = true;
    told.colours = ColourDepth::ansi_16;
    run.true_colour = false;
  }
  // The string pairs each line-drawing character with itself, and the last two are the switching
  // sequences that foreign_sequence lets through for this look only.
  if (look == DifferentialLook::line_drawing)
    told.glyphs = CellGlyphs::for_codeset([](char32_t) { return std::string(); },
                                          "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~",
                                          "\x1b(0", "\x1b(B");
  TerminalPresenter presenter(told);
  // Lives outside the loop because it remembers the pen's background between flushes. After
  // "\x1b[44m", a later "\x1b[K" becomes "\x1b[49m\x1b[K\x1b[44m", even when the two come from
  // different outputs.
  WithoutBackgroundErase without_bce;
  TerminalSize size{screen_rows, screen_columns};
  VtermScreen terminal(size.rows, size.columns);
  // Both ends are included, and low must not be above high.
  auto pick = [&random](int low, int high) {
    return low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low + 1));
  };
  while (run.operations < operations) {
    ++run.operations;
    // The bounds below are cumulative, out of 200: a flush takes 115 to 134, one operation in ten,
    // and a resize only 199. Changes therefore pile up between flushes, and moving one bound also
    // changes the share of the branch after it.
    const int choice = pick(0, 199);
    if (choice < 55) {
      screen.write_text(random_text(random));
    } else if (choice < 90) {
      screen.move_cursor(pick(screen.window_first_row(), screen.window_last_row()),
                         pick(1, screen_columns),
                         pick(0, 3) == 0 ? std::optional<int>(pick(0, 1)) : std::nullopt);
    } else if (choice < 115) {
      // Mostly few colours, so that neighbours often share them.
      const int palette = pick(0, 3) == 0 ? 31 : 3;
      screen.set_colours(pick(0, palette), pick(0, 1) == 0 ? std::optional<int>(pick(0, 15))
                                                           : std::nullopt);
    } else if (choice < 135) {
      ++run.flushes;
      const std::string out = presenter.render(screen, size);
      run.bytes += out.size();
      for (const char byte : out) {
        run.digest ^= static_cast<unsigned char>(byte);
        run.digest *= 0x100000001b3;
      }
      // Checks the presenter's own bytes, before the simulated terminal alters them, and before a
      // stray sequence could show up only as a puzzling cell difference.
      const std::string foreign = foreign_sequence(out, look == DifferentialLook::line_drawing);
      if (!foreign.empty()) {
        run.mismatch = "flush " + std::to_string(run.flushes) + " sent " + foreign;
        return run;
      }
      // A terminal without bce takes the erases in its own background.
      const std::string taken = run.background_colour_erase ? out : without_bce.filter(out);
      // The presenter's look does not say which case holds, so its output must give the same
      // screen both ways: a bare line feed at column 5 stays in column 5, a processed one goes to
      // column 1.
      if (run.output_processing) {
        // As the terminal's driver sends it with keys from a pipe (ONLCR).
        std::string processed;
        for (const char byte : taken) {
          if (byte == '\n') processed += '\r';
          processed += byte;
        }
        terminal.feed(processed);
      } else {
        terminal.feed(taken);
      }
      // Output for a terminal too small for the screen is still checked for foreign sequences and
      // fed, but there is no picture to compare.
      if (size.shows_screen()) {
        ++run.compared;
        const int first_row = view_first_row(screen, size, screen.cursor_visible());
        run.mismatch =
            look == DifferentialLook::monochrome
                ? monochrome_difference(screen, terminal, first_row)
                : screen_difference(screen, terminal, run.true_colour, first_row,
                                    look == DifferentialLook::line_drawing ? &told.glyphs : nullptr);
        // Stops at the first difference, since later flushes build on a terminal that is already
        // wrong.
        if (!run.mismatch.empty()) {
          run.mismatch = "flush " + std::to_string(run.flushes) + " (operation " +
                         std::to_string(run.operations) + "): " + run.mismatch;
          return run;
        }
      }
    } else if (choice < 145) {
      screen.write_plain(random_text(random));
    } else if (choice < 160) {
      screen.line_end();
    } else if (choice < 170) {
      screen.write_line(random_text(random));
    } else if (choice < 178) {
      screen.set_cursor_visible(pick(0, 1) == 1);
    } else if (choice < 184) {
      screen.set_cursor_shape(pick(0, 1) == 0 ? CursorShape::underline : CursorShape::half_block);
    } else if (choice < 190) {
      screen.plain_line_end();
    } else if (choice < 194) {
      screen.clear_screen();
    } else if (choice < 199) {
      const int first = pick(1, screen_rows);
      // Drawn from first upwards, so the window is never upside down, though it may be a single
      // row.
      screen.set_text_window(first, pick(first, screen_rows));
    } else {
      // A resize, as the terminal device handles it.
      ++run.resizes;
      // The size, the emulator and the presenter must change together, as the next flush renders
      // for this size. Sizes listed twice come up twice as often, and the current size may be
      // drawn again.
      size = sizes[random() % std::size(sizes)];
      terminal.resize(size.rows, size.columns);
      presenter.invalidate();
    }
  }
  return run;
}

}  // namespace tally::e2e
