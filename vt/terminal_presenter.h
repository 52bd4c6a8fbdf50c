// Turns the TextScreen model into terminal output: the bytes that bring a
// terminal showing the previous frame up to date with the model. Only the
// cells whose look changed are sent (a blank's foreground shows nowhere),
// runs of blanks are erased rather than written where erases paint in the
// current background, each cursor move is the cheapest of an absolute, a
// relative move and writing the cells between, and each colour change is
// one SGR; an unchanged screen costs nothing.
//
// The screen sits at the terminal's top-left; every cell beyond it is black,
// never the terminal's own background (white in a light theme). Only the
// first paint clears the display with ED 2: later full repaints erase in
// place, which VTE and tmux do not turn into scrollback.
//
// A terminal of 24 rows shows 24 of the 25: rows 1 to 24, or rows 2 to 25
// while row 25 is in use (the view, see view_first_row). A smaller terminal
// gets a notice of the size it needs instead of the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/text_screen.h"
#include "vt/cell_glyphs.h"
#include "vt/colour_parameter.h"

namespace tally {

// The fewest rows that still show the screen: one short of it, the size
// most terminals open at.
inline constexpr int fewest_terminal_rows = screen_rows - 1;

struct TerminalSize {
  int rows = screen_rows;
  int columns = screen_columns;
  // Every row of the screen at once.
  bool fits() const { return rows >= screen_rows && columns >= screen_columns; }
  // Big enough to work in: all of the screen, or all but one row.
  bool shows_screen() const { return rows >= fewest_terminal_rows && columns >= screen_columns; }
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// How blank cells reach the terminal: erased (ECH, EL, ED), where its
// terminfo entry has bce and erases paint in the current background, or
// written as spaces, where erased cells would take the terminal's own
// background (GNU screen, tmux, kitty, or a terminal without an entry).
enum class BlankCells { erased, written_as_spaces };

// What the presenter is told of the terminal.
struct TerminalLook {
  // With 24-bit colour the exact PC palette is sent instead of the 16 ANSI
  // colours.
  ColourDepth colours = ColourDepth::ansi_16;
  // A terminal without colours (its entry's colors below 8, or none: vt100,
  // vt220, xterm-mono) gets the PC's monochrome look instead: see
  // monochrome_cell.
  bool monochrome = false;
  // As the terminal's entry says (bce or not).
  BlankCells blanks = BlankCells::erased;
  // The bytes of each character, as the locale's codeset and the entry's
  // line-drawing set allow.
  CellGlyphs glyphs;
};

// A cell as the PC's monochrome display showed its colours, in the colours
// that stand for the attributes sent for it: a background other than black
// lights the cell (reverse video: background light grey); a bright
// foreground is intense (bold: foreground white, or light blue when
// underlined too); a blue foreground on black is underlined (the
// monochrome adapter's underline attribute: foreground blue); any other
// foreground is normal (light grey); a black or dark grey foreground on
// black shows nothing (a blank). Blink stays.
Cell monochrome_cell(const Cell& cell);

// What the terminal shows of the screen, as far as the presenter has drawn
// it: the cells (by terminal row), the pen (the SGR state that the next write
// or erase uses) and the cursor.
struct TerminalContents {
  std::array<Cell, screen_rows * screen_columns> cells{};
  int foreground = -1;  // the pen; -1: not known
  int background = -1;
  int blink = -1;
  int row = 0;  // the cursor; 0: not known (the row can be known alone)
  int column = 0;
  // The colour of a larger terminal's cells beyond the 80 x 25, which an
  // erase to the end of a line reaches too; -1: not known.
  int outside_background = -1;
  // The line-drawing set is on (1) or off (0); -1: not known.
  int line_drawing = -1;
};

// The most of a terminal that is painted, rows and columns: more than any
// display shows at a size a user can read (an 8K display of 7680 x 4320
// pixels in cells of 4 x 8 is 1920 x 540), so that a terminal claiming
// 65535 x 65535 cells costs at most 4 MB of output where each cell beyond
// the screen is written.
inline constexpr int painted_rows_at_most = 2048;
inline constexpr int painted_columns_at_most = 2048;

// The cursor as the terminal shows it.
enum class CursorOnTerminal { unknown, hidden, underline, block };

// The screen row that the terminal's first row shows. 1 when the terminal
// fits the screen; on 24 rows, 2 while row 25 holds anything visible (a
// character, or a background other than black) or the cursor stands on it,
// so that what is written there, the stop lines and a long entry, is seen.
// A cursor shown on row 1 keeps row 1 in view. cursor_shown: the cursor
// counts as shown whatever the screen says (at the program's end it is).
int view_first_row(const TextScreen& screen, TerminalSize size, bool cursor_shown);

class TerminalPresenter {
 public:
  // colours: with 24-bit colour the exact PC palette is sent instead of the
  // 16 ANSI colours. blanks: as the terminal's entry says (bce or not).
  explicit TerminalPresenter(ColourDepth colours = ColourDepth::ansi_16,
                             BlankCells blanks = BlankCells::erased)
      : look_{colours, false, blanks, CellGlyphs()} {}
  explicit TerminalPresenter(TerminalLook look) : look_(std::move(look)) {}

  const TerminalLook& look() const { return look_; }

  // The bytes to send for this frame (empty when nothing changed).
  std::string render(const TextScreen& screen, TerminalSize size);

  // Forget what the terminal shows: the next render clears it and paints
  // everything, or the notice (after a resize, a return from suspension,
  // the first paint), the cursor's visibility and shape included: whoever
  // had the terminal meanwhile may have shown it.
  void invalidate() {
    contents_known_ = false;
    cursor_on_terminal_ = CursorOnTerminal::unknown;
  }

  // The terminal shows the size notice rather than the screen.
  bool notice_shown() const { return notice_shown_; }

  // The cursor's shape as the user had it, as the DECSCUSR that sets it
  // (from the terminal's answer at start, or the terminal's own default until
  // it answers); empty when nothing is known.
  void set_cursor_shape_at_start(std::string decscusr) {
    cursor_shape_at_start_ = std::move(decscusr);
  }
  // The presenter has set the cursor's shape (the line editor's cursor).
  bool cursor_shape_changed() const { return cursor_shape_changed_; }
  // The sequence that gives the cursor's shape back at the end: the user's
  // own where the terminal told it, else the terminal's default; nothing
  // when the shape was never changed.
  std::string cursor_shape_restore() const;

  // What to send when the program ends: the last frame, with the cursor's
  // row in view; colours, line wrap and visibility back to the terminal's
  // defaults, the cursor's shape as the user had it; the cursor at the
  // model's cursor position, or on the line after the notice. Where memory
  // has run out for the frame, the modes and the cursor alone: the terminal
  // is given back all the same.
  std::string restore_sequence(const TextScreen& screen, TerminalSize size);
  // The same for the last screen presented, if any; with none ever
  // presented, only the modes to their defaults and the cursor shown.
  std::string restore_sequence(const TextScreen* last_screen, TerminalSize size);

 private:
  void render_cursor(std::string& out, const TextScreen& screen);
  std::string render_view(const TextScreen& screen, TerminalSize size, bool cursor_shown);
  // Moves the terminal's picture to show the screen from first_row, with the
  // terminal's own scrolling; the copy of what it shows moves with it.
  void scroll_view(std::string& out, TerminalContents& contents, int first_row, TerminalSize size);
  std::string render_notice(TerminalSize size);

  TerminalLook look_;
  bool contents_known_ = false;
  // The display has been cleared once: later erases keep the scrollback.
  bool cleared_once_ = false;
  // The screen and revision of the last frame rendered.
  const TextScreen* rendered_screen_ = nullptr;
  std::uint64_t rendered_revision_ = 0;
  bool notice_shown_ = false;
  TerminalSize rendered_size_{0, 0};
  // What the terminal shows, by terminal row: the screen rows from
  // first_row_ on.
  int first_row_ = 1;
  TerminalContents on_terminal_;
  CursorOnTerminal cursor_on_terminal_ = CursorOnTerminal::unknown;
  bool cursor_shape_changed_ = false;
  std::string cursor_shape_at_start_;
};

// The notice shown instead of the screen on a terminal that is too small:
// the size it needs and the size it has, in lines that fit the width, as
// many as the terminal has rows at most (shorter forms for small ones).
std::vector<std::string> size_notice_lines(TerminalSize size);

}  // namespace tally
