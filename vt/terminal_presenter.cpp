#include "vt/terminal_presenter.h"

#include <algorithm>
#include <new>

#include "console/cp437.h"
#include "console/pc_colours.h"
#include "vt/blank_runs.h"
#include "vt/cursor_moves.h"
#include "vt/escape_sequences.h"

namespace tally {

namespace {

// The codes that show as a plain space, looked up once: the diff asks for
// every cell.
const std::array<bool, 256> blank_codes = [] {
  std::array<bool, 256> blank{};
  for (int code = 0; code < 256; ++code)
    blank[static_cast<std::size_t>(code)] = cp437_to_utf8(static_cast<unsigned char>(code)) == " ";
  return blank;
}();

bool blank(const Cell& cell) { return blank_codes[cell.code]; }

// What the presenter's copy holds for a cell whose look on the terminal is
// not known: it matches no cell of the screen, so the cell is sent.
constexpr Cell unknown_cell{0, 0xFF, 0xFF, false};

std::string size_text(int columns, int rows, const char* between) {
  return std::to_string(columns) + between + std::to_string(rows);
}

// The pieces joined by spaces into lines of at most width characters; empty
// when a piece alone is wider.
std::vector<std::string> wrapped(const std::vector<std::string>& pieces, int width) {
  std::vector<std::string> lines;
  for (const std::string& piece : pieces) {
    if (static_cast<int>(piece.size()) > width) return {};
    if (!lines.empty() && static_cast<int>(lines.back().size() + 1 + piece.size()) <= width)
      lines.back() += ' ' + piece;
    else
      lines.push_back(piece);
  }
  return lines;
}

}  // namespace

int view_first_row(const TextScreen& screen, TerminalSize size, bool cursor_shown) {
  if (size.rows >= screen_rows) return 1;
  if (cursor_shown && screen.cursor_row() == 1) return 1;
  if (screen.cursor_row() == screen_rows) return 2;
  for (int column = 1; column <= screen_columns; ++column) {
    const Cell& cell = screen.cell(screen_rows, column);
    if (!blank(cell) || cell.background != black) return 2;
  }
  return 1;
}

std::vector<std::string> size_notice_lines(TerminalSize size) {
  const std::string needed = size_text(screen_columns, fewest_terminal_rows, " x ");
  const std::string found = size_text(size.columns, size.rows, " x ");
  // From the full sentence down to the bare sizes, the first that fits.
  const std::vector<std::vector<std::string>> forms = {
      {"This", "program", "needs", "a", "terminal", "of", "at", "least", needed + ";", "this",
       "one", "is", found + ".", "Make", "the", "window", "larger", "to", "go", "on."},
      {"This", "program", "needs", "a", "terminal", "of", "at", "least", needed + ";", "this",
       "one", "is", found + "."},
      {"Needs", needed + ";", "has", found + "."},
      {"Needs", size_text(screen_columns, fewest_terminal_rows, "x") + ",", "has",
       size_text(size.columns, size.rows, "x")},
  };
  for (const auto& form : forms) {
    std::vector<std::string> lines = wrapped(form, size.columns);
    if (!lines.empty() && static_cast<int>(lines.size()) <= size.rows) return lines;
  }
  // Too small for any of them: the needed size, cut into the width.
  const std::string bare = size_text(screen_columns, fewest_terminal_rows, "x");
  std::vector<std::string> lines;
  const std::size_t width = static_cast<std::size_t>(size.columns > 0 ? size.columns : 1);
  for (std::size_t at = 0; at < bare.size() && static_cast<int>(lines.size()) < size.rows;
       at += width)
    lines.push_back(bare.substr(at, width));
  return lines;
}

namespace {

void add_parameter(std::string& parameters, std::string_view parameter) {
  if (!parameters.empty()) parameters += ';';
  parameters += parameter;
}

void add_colour(std::string& parameters, int pc_colour, ColourRole role, ColourDepth colours) {
  if (!parameters.empty()) parameters += ';';
  append_colour_parameter(parameters, pc_colour, role, colours);
}

// How a full paint erases the display: cleared with ED 2 (which may move the
// shell's screen into the scrollback, as the clear command does), or erased
// in place, leaving the scrollback as it is.
enum class DisplayErase { clear, in_place };
// Whether the pen is first reset to the defaults (SGR 0), whatever another
// program left, or known and kept.
enum class PenAtErase { reset_first, as_known };

}  // namespace

Cell monochrome_cell(const Cell& cell) {
  const bool lit = cell.background != black;
  const bool intense = cell.foreground >= bright;
  const int hue = cell.foreground % bright;
  Cell shown = cell;
  shown.background = lit ? light_grey : black;
  if (!lit && hue == black) {
    shown.code = ' ';
    shown.foreground = light_grey;
  } else if (!lit && hue == blue) {
    shown.foreground = intense ? light_blue : blue;
  } else {
    shown.foreground = intense ? white : light_grey;
  }
  return shown;
}

namespace {

// The SGR of a monochrome cell (as monochrome_cell gives it), from the
// defaults: every terminal without colours reads these (SGR 22, 24 and 27
// are later than the VT100).
void append_monochrome_parameters(std::string& parameters, const Cell& cell, bool is_blank) {
  parameters = esc::SGR_default;
  if (!is_blank && (cell.foreground == white || cell.foreground == light_blue)) parameters += ";1";
  if (!is_blank && (cell.foreground == blue || cell.foreground == light_blue)) parameters += ";4";
  if (cell.blink) parameters += ";5";
  if (cell.background != black) parameters += ";7";
}

// A blank in black: what the cells beyond the screen show.
constexpr Cell black_blank{' ', light_grey, black, false};

// Does the terminal's cell already look like the wanted one? A blank shows
// only its background (and, on a console that shows blink as a bright
// background, its blink bit); its foreground is seen nowhere.
bool looks_same(const Cell& shown, const Cell& wanted) {
  if (blank(wanted))
    return blank(shown) && shown.background == wanted.background && shown.blink == wanted.blink;
  return shown == wanted;
}

// The terminal column of the text cursor: past the last column (after a
// write there) it stands on the last.
int cursor_column_shown(const TextScreen& screen) {
  return std::min(screen.cursor_column(), screen_columns);
}

// Where the terminal shows the screen: its first row shows screen row
// 1 + shift, and it has rows rows of the screen (25, or 24 of them).
struct View {
  int shift = 0;
  int rows = screen_rows;
  int terminal_columns = screen_columns;
  int terminal_rows = screen_rows;
};

// The view of a terminal of this size whose first row shows first_row; of
// a larger terminal than is ever painted, the part that is.
View view_of(int first_row, TerminalSize size) {
  return {first_row - 1, std::min(size.rows, screen_rows),
          std::min(size.columns, painted_columns_at_most),
          std::min(size.rows, painted_rows_at_most)};
}

// The background most of the screen's blanks have: what a whole-screen erase
// paints, so that the fewest cells are left to send.
int main_background(const TextScreen& screen, View view) {
  const int first_row = view.shift + 1;
  std::array<int, pc_colour_count> count{};
  for (int row = first_row; row <= view.shift + view.rows; ++row)
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (blank(cell) && !cell.blink) ++count[cell.background];
    }
  int best = screen.cell(first_row, 1).background;
  for (int colour = 0; colour < pc_colour_count; ++colour)
    if (count[colour] > count[best]) best = colour;
  return best;
}

// Brings one TerminalContents up to date with the model, appending the bytes
// that do it on the terminal: the diff of the two. Rows are the terminal's.
class DiffWriter {
 public:
  DiffWriter(std::string& out, TerminalContents& contents, const TextScreen& model,
             const TerminalLook& look, View view)
      : out_(out),
        contents_(contents),
        model_(model),
        look_(look),
        colours_(look.colours),
        blanks_(look.blanks),
        view_(view) {}

  // Every cell whose look differs from the model's, row by row.
  void paint_changes() {
    for (int row = 1; row <= view_.rows; ++row) {
      // The row's cells that must change; what the walk sends on the row
      // changes none of the later ones.
      std::array<bool, screen_columns> changes;
      for (int column = 1; column <= screen_columns; ++column)
        changes[static_cast<std::size_t>(column - 1)] = changed(row, column);
      auto row_changed = [&changes](int column) {
        return changes[static_cast<std::size_t>(column - 1)];
      };
      int column = 1;
      while (column <= screen_columns) {
        if (!row_changed(column)) {
          ++column;
          continue;
        }
        const Cell cell = wanted(row, column);
        move_to(row, column);
        set_pen(cell);
        if (!blank(cell)) {
          write_cell(row, column);
          ++column;
          continue;
        }
        // The run of blanks in this look, and the last changed cell in it.
        int run_end = column;
        int last_changed = column;
        while (run_end < screen_columns && looks_same(cell, wanted(row, run_end + 1))) {
          ++run_end;
          if (row_changed(run_end)) last_changed = run_end;
        }
        column = blank_cells(row, column, last_changed, run_end, changes);
      }
    }
  }

  // Every cell of the terminal erased: the screen's in a background colour
  // (blink off), the cells beyond it in black. On a terminal of the
  // screen's width and no more rows, one erase of the whole display in that
  // colour; on a larger one the display erased in black, then each row of
  // the screen in the colour unless it is black too. Where erases do not
  // paint (blanks written as spaces) the erase only clears, and every cell
  // is left to be written: paint_changes, then paint_outside.
  void erase_display(int background, PenAtErase pen, DisplayErase erase) {
    const bool screen_only =
        view_.terminal_columns == screen_columns && view_.terminal_rows <= screen_rows;
    const bool erases_paint = blanks_ == BlankCells::erased;
    // A monochrome terminal is erased dark: a lit erase is not read alike.
    if (look_.monochrome) background = black;
    const int display_colour = screen_only && erases_paint ? background : black;
    std::string parameters;
    if (look_.monochrome) {
      if (pen == PenAtErase::reset_first || contents_.background != black ||
          contents_.blink != 0) {
        out_ += esc::SGR_reset;
        contents_.foreground = light_grey;
        contents_.background = black;
        contents_.blink = 0;
      }
    } else if (pen == PenAtErase::reset_first) {
      parameters = esc::SGR_default;
      contents_.foreground = contents_.background = -1;
      contents_.blink = 0;
    }
    if (contents_.blink != 0) add_parameter(parameters, esc::SGR_no_blink);
    if (contents_.background != display_colour)
      add_colour(parameters, display_colour, ColourRole::background, colours_);
    if (!parameters.empty()) esc::SGR(out_, parameters);
    contents_.background = display_colour;
    contents_.blink = 0;
    if (erase == DisplayErase::clear) {
      out_ += esc::ED_all;
    } else {
      out_ += esc::erase_display_in_place;
      contents_.row = std::min(2, view_.terminal_rows);
      contents_.column = 1;
    }
    if (!erases_paint) {
      contents_.cells.fill(unknown_cell);
      contents_.outside_background = -1;
      return;
    }
    contents_.outside_background = display_colour;
    if (display_colour != background) {
      // Down the first column: a line feed keeps it or returns to it.
      if (contents_.row != 1 || contents_.column != 1) out_ += esc::CUP_home;
      std::string in_background;
      add_colour(in_background, background, ColourRole::background, colours_);
      esc::SGR(out_, in_background);
      contents_.background = background;
      for (int row = 1; row <= view_.rows; ++row) {
        if (row > 1) out_ += esc::LF;
        esc::ECH(out_, screen_columns);
      }
      contents_.row = view_.rows;
      contents_.column = 1;
    }
    Cell erased;
    erased.background = static_cast<std::uint8_t>(background);
    contents_.cells.fill(erased);
  }

  // The cells beyond the screen written as black spaces, after a full paint
  // on a terminal whose erases do not paint them.
  void paint_outside() {
    if (contents_.outside_background == black) return;
    const int wider_by = view_.terminal_columns - screen_columns;
    const int rows_below = view_.terminal_rows - view_.rows;
    if (wider_by <= 0 && rows_below <= 0) return;
    set_pen(black_blank);
    if (wider_by > 0)
      for (int row = 1; row <= view_.rows; ++row) {
        esc::CUP(out_, row, screen_columns + 1);
        out_.append(static_cast<std::size_t>(wider_by), ' ');
      }
    for (int row = view_.rows + 1; row <= view_.terminal_rows; ++row) {
      esc::CUP(out_, row, 1);
      out_.append(static_cast<std::size_t>(view_.terminal_columns), ' ');
    }
    // Beyond the screen's rows the cursor is where no cell of the copy is.
    contents_.row = 0;
    contents_.column = 0;
    contents_.outside_background = black;
  }

  // The cursor to (row, column) by the cheapest way there.
  void move_to(int row, int column) {
    const Move move = cheapest_move(row, column);
    if (move.rewrite) {
      for (int between = contents_.column; between < column; ++between) write_cell(row, between);
    } else {
      out_ += move.bytes;
    }
    contents_.row = row;
    contents_.column = column;
  }

 private:
  struct Move {
    std::string bytes;
    bool rewrite = false;  // by writing the cells between again (bytes unused)
    std::size_t cost = 0;
  };

  // The screen's cell that the terminal's (row, column) shows, as this
  // terminal shows it.
  Cell wanted(int row, int column) const {
    const Cell& cell = model_.cell(row + view_.shift, column);
    return look_.monochrome ? monochrome_cell(cell) : cell;
  }
  Cell& shown(int row, int column) {
    return contents_.cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
  }
  const Cell& shown(int row, int column) const {
    return contents_.cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
  }
  bool changed(int row, int column) const {
    return !looks_same(shown(row, column), wanted(row, column));
  }
  // Can the cell be written with the pen as it is?
  bool fits_pen(const Cell& cell) const {
    return cell.background == contents_.background && (cell.blink ? 1 : 0) == contents_.blink &&
           (blank(cell) || cell.foreground == contents_.foreground);
  }

  // The move from where the cursor stands; on its row, forward, writing the
  // cells between again wins where that is shorter and the pen fits them.
  Move cheapest_move(int row, int column) const {
    return cheapest_move(contents_.row, contents_.column, row, column);
  }
  Move cheapest_move(int from_row, int from_column, int row, int column) const {
    Move best;
    best.bytes = cursor_move({from_row, from_column}, {row, column});
    best.cost = best.bytes.size();
    if (from_row == row && from_column > 0 && column > from_column) {
      std::size_t cost = 0;
      bool fits = true;
      for (int between = from_column; between < column && fits && cost < best.cost; ++between) {
        const Cell cell = wanted(row, between);
        fits = fits_pen(cell) && in_line_drawing_set(cell);
        cost += look_.glyphs.bytes(cell.code).size();
      }
      if (fits && cost < best.cost) {
        best.bytes.clear();
        best.cost = cost;
        best.rewrite = true;
      }
    }
    return best;
  }

  // One SGR for whatever the cell needs that the pen lacks (for a blank,
  // only the background and blink).
  void set_pen(const Cell& cell) {
    if (look_.monochrome) {
      set_monochrome_pen(cell);
      return;
    }
    std::string parameters;
    const int blink = cell.blink ? 1 : 0;
    if (contents_.blink != blink)
      add_parameter(parameters, blink ? esc::SGR_blink : esc::SGR_no_blink);
    if (!blank(cell) && contents_.foreground != cell.foreground)
      add_colour(parameters, cell.foreground, ColourRole::foreground, colours_);
    if (contents_.background != cell.background)
      add_colour(parameters, cell.background, ColourRole::background, colours_);
    if (parameters.empty()) return;
    esc::SGR(out_, parameters);
    contents_.blink = blink;
    if (!blank(cell)) contents_.foreground = cell.foreground;
    contents_.background = cell.background;
  }

  // The attributes of a monochrome cell, all sent from the defaults when any
  // differs.
  void set_monochrome_pen(const Cell& cell) {
    const int blink = cell.blink ? 1 : 0;
    const bool is_blank = blank(cell);
    if (contents_.background == cell.background && contents_.blink == blink &&
        (is_blank || contents_.foreground == cell.foreground))
      return;
    std::string parameters;
    append_monochrome_parameters(parameters, cell, is_blank);
    esc::SGR(out_, parameters);
    contents_.foreground = is_blank ? int{light_grey} : int{cell.foreground};
    contents_.background = cell.background;
    contents_.blink = blink;
  }

  // Is the line-drawing set as the cell's character needs it? (Always,
  // where no character uses it.)
  bool in_line_drawing_set(const Cell& cell) const {
    return !look_.glyphs.uses_line_drawing() ||
           contents_.line_drawing == (look_.glyphs.in_line_drawing(cell.code) ? 1 : 0);
  }

  // The model's cell at the cursor, which stands at (row, column) with a pen
  // that fits the cell.
  void write_cell(int row, int column) {
    const Cell cell = wanted(row, column);
    if (!in_line_drawing_set(cell)) {
      const bool on = look_.glyphs.in_line_drawing(cell.code);
      out_ += on ? look_.glyphs.line_drawing_on() : look_.glyphs.line_drawing_off();
      contents_.line_drawing = on ? 1 : 0;
    }
    out_ += look_.glyphs.bytes(cell.code);
    shown(row, column) = cell;
    // Line wrap is off, so the row stays; after a write in the last column
    // the cursor's column depends on the terminal's width.
    contents_.column = column < screen_columns ? column + 1 : 0;
  }

  // The changed blanks from first to last (all in one look, the cursor on
  // first with the pen set for them), the run of that look going on to
  // run_end, sent as plan_blank_run prices them. Returns the column after
  // the cells dealt with.
  int blank_cells(int row, int first, int last, int run_end,
                  const std::array<bool, screen_columns>& changes) {
    BlankRun run;
    run.first = first;
    run.last = last;
    // A lit blank on a monochrome terminal is written: erases there are dark.
    run.can_erase = blanks_ == BlankCells::erased &&
                    !(look_.monochrome && wanted(row, first).background != black);
    // An erase to the end of the line also reaches a larger terminal's
    // cells beyond column 80: only when they are in the same colour.
    run.to_line_end =
        run_end == screen_columns && (view_.terminal_columns == screen_columns ||
                                      contents_.outside_background == contents_.background);
    const RowMoveCost move_cost = [this, row](int from, int to) -> std::size_t {
      if (to > screen_columns) return 0;
      return cheapest_move(row, from > screen_columns ? 0 : from, row, to).cost;
    };
    const BlankRunPlan plan = plan_blank_run(run, changes, move_cost);
    if (plan.way == BlankWay::write) {
      for (int column = first; column <= plan.last; ++column) write_cell(row, column);
      return plan.last + 1;
    }
    if (plan.way == BlankWay::erase_to_line_end) {
      out_ += esc::EL_to_end;
    } else {
      esc::ECH(out_, plan.last - first + 1);
    }
    const int erased_to = plan.way == BlankWay::erase_to_line_end ? screen_columns : plan.last;
    for (int column = first; column <= erased_to; ++column) shown(row, column) = wanted(row, column);
    return plan.last + 1;
  }

  std::string& out_;
  TerminalContents& contents_;
  const TextScreen& model_;
  const TerminalLook& look_;
  ColourDepth colours_;
  BlankCells blanks_;
  View view_;
};

}  // namespace

std::string TerminalPresenter::render(const TextScreen& screen, TerminalSize size) {
  return render_view(screen, size, screen.cursor_visible());
}

std::string TerminalPresenter::render_notice(TerminalSize size) {
  std::string out;
  out += esc::DECAWM_off;
  out += esc::DECTCEM_hide;
  // Light grey on black, as the screen's own text, and never on the
  // terminal's own background.
  // Its text is plain ASCII, out of the line-drawing set.
  if (look_.glyphs.uses_line_drawing()) out += look_.glyphs.line_drawing_off();
  if (look_.monochrome) {
    out += esc::SGR_reset;
  } else {
    std::string parameters(esc::SGR_default);
    add_colour(parameters, light_grey, ColourRole::foreground, look_.colours);
    add_colour(parameters, black, ColourRole::background, look_.colours);
    esc::SGR(out, parameters);
  }
  out += cleared_once_ ? esc::erase_display_in_place : esc::ED_all;
  cleared_once_ = true;
  const std::vector<std::string> lines = size_notice_lines(size);
  // Where erases do not paint, every cell is written, the lines padded.
  const bool pad = look_.blanks == BlankCells::written_as_spaces;
  const int rows = pad ? size.rows : static_cast<int>(lines.size());
  for (int row = 1; row <= rows; ++row) {
    esc::CUP(out, row, 1);
    const std::size_t line = static_cast<std::size_t>(row - 1);
    const std::string text = line < lines.size() ? lines[line] : std::string();
    out += text;
    const int padded_to = std::min(size.columns, painted_columns_at_most);
    if (pad && static_cast<int>(text.size()) < padded_to)
      out.append(static_cast<std::size_t>(padded_to) - text.size(), ' ');
  }
  notice_shown_ = true;
  contents_known_ = true;
  rendered_size_ = size;
  cursor_on_terminal_ = CursorOnTerminal::hidden;
  on_terminal_ = TerminalContents{};
  if (look_.glyphs.uses_line_drawing()) on_terminal_.line_drawing = 0;
  return out;
}

void TerminalPresenter::scroll_view(std::string& out, TerminalContents& contents, int first_row,
                                    TerminalSize size) {
  const int terminal_rows = std::min(size.rows, screen_rows);
  // On a monochrome terminal the new row is erased dark, from the defaults.
  if (look_.monochrome && contents.background != black) {
    out += esc::SGR_reset;
    contents.foreground = light_grey;
    contents.background = black;
    contents.blink = 0;
  }
  // The terminal erases the row that comes into view in the current
  // background, its full width: beyond column 80 that must be the colour
  // of the rest of that area.
  if (size.columns > screen_columns && contents.background >= 0 &&
      contents.background != contents.outside_background) {
    if (contents.outside_background >= 0) {
      std::string parameters;
      add_colour(parameters, contents.outside_background, ColourRole::background, look_.colours);
      esc::SGR(out, parameters);
      contents.background = contents.outside_background;
    } else {
      out += esc::SGR_reset;
      contents.foreground = contents.background = -1;
      contents.blink = 0;
    }
  }
  auto row_start = [&](int terminal_row) {
    return contents.cells.begin() + (terminal_row - 1) * screen_columns;
  };
  // A line feed on the bottom row and a reverse line feed on the top row
  // scroll on every terminal (SU and SD do not on the Linux console).
  int new_row = 0;
  if (first_row > first_row_) {
    if (contents.row != terminal_rows) {
      esc::CUP(out, terminal_rows, 1);
      contents.column = 1;
    }
    out += esc::LF;
    // With output processing on (keys from a pipe) the line feed also
    // returns the cursor to column 1.
    if (contents.column != 1) contents.column = 0;
    contents.row = terminal_rows;
    std::move(row_start(2), row_start(terminal_rows + 1), row_start(1));
    new_row = terminal_rows;
  } else {
    if (contents.row != 1) {
      out += esc::CUP_home;
      contents.column = 1;
    }
    out += esc::RI;
    contents.row = 1;
    std::move_backward(row_start(1), row_start(terminal_rows), row_start(terminal_rows + 1));
    new_row = 1;
  }
  first_row_ = first_row;
  // The new row shows blanks in the background it was erased in (the
  // terminal's own when that is not known).
  Cell erased = unknown_cell;
  if (contents.background >= 0)
    erased = Cell{' ', light_grey, static_cast<std::uint8_t>(contents.background),
                  contents.blink == 1};
  std::fill(row_start(new_row), row_start(new_row + 1), erased);
}

std::string TerminalPresenter::render_view(const TextScreen& screen, TerminalSize size,
                                           bool cursor_shown) {
  if (size != rendered_size_) contents_known_ = false;
  if (!size.shows_screen()) {
    if (contents_known_ && notice_shown_) return {};
    return render_notice(size);
  }
  if (notice_shown_) {
    notice_shown_ = false;
    contents_known_ = false;
  }

  const int first_row = view_first_row(screen, size, cursor_shown);
  // Where erases do not paint, a scroll would bring in a row in the
  // terminal's own background: the view moves by a full repaint instead.
  if (first_row != first_row_ && look_.blanks == BlankCells::written_as_spaces)
    contents_known_ = false;
  // Nothing visible has changed since the last frame: no need to compare
  // every cell again (the program polls after every line it draws).
  std::string out;
  if (contents_known_ && &screen == rendered_screen_ && screen.revision() == rendered_revision_ &&
      first_row == first_row_)
    return out;
  rendered_screen_ = &screen;
  rendered_revision_ = screen.revision();
  rendered_size_ = size;

  const View view = view_of(first_row, size);
  const bool full = !contents_known_;
  if (full) {
    // No line wrap: a cell written in the last column must not move the
    // cursor on or scroll the terminal. The pen starts from the defaults,
    // whatever another program left, and the whole display is erased in
    // the colour most of the screen's blanks have.
    first_row_ = first_row;
    out += esc::DECAWM_off;
    TerminalContents fresh;
    DiffWriter writer(out, fresh, screen, look_, view);
    writer.erase_display(main_background(screen, view), PenAtErase::reset_first,
                         cleared_once_ ? DisplayErase::in_place : DisplayErase::clear);
    cleared_once_ = true;
    writer.paint_changes();
    writer.paint_outside();
    on_terminal_ = fresh;
  } else {
    TerminalContents updated = on_terminal_;
    const TerminalContents before = on_terminal_;
    if (first_row != first_row_) scroll_view(out, updated, first_row, size);
    DiffWriter(out, updated, screen, look_, view).paint_changes();
    // A change of most of the screen can cost less as an erase of the
    // whole display and a paint of what is not blank.
    constexpr std::size_t worth_trying_a_repaint = 64;
    if (look_.blanks == BlankCells::erased && out.size() > worth_trying_a_repaint) {
      std::string repaint;
      TerminalContents fresh = before;
      DiffWriter writer(repaint, fresh, screen, look_, view);
      writer.erase_display(main_background(screen, view), PenAtErase::as_known,
                           DisplayErase::in_place);
      writer.paint_changes();
      if (repaint.size() < out.size()) {
        out.swap(repaint);
        updated = fresh;
      }
    }
    on_terminal_ = updated;
  }
  contents_known_ = true;
  // Between frames the line-drawing set is off, so that a way out by a
  // signal leaves the terminal's own characters.
  if (on_terminal_.line_drawing == 1) {
    out += look_.glyphs.line_drawing_off();
    on_terminal_.line_drawing = 0;
  }
  const bool cells_changed = !out.empty() || full;

  // Keep a visible (or unknown) cursor from flashing across the screen while
  // cells are sent.
  if (cells_changed && cursor_on_terminal_ != CursorOnTerminal::hidden) {
    out.insert(0, esc::DECTCEM_hide);
    cursor_on_terminal_ = CursorOnTerminal::hidden;
  }
  render_cursor(out, screen);
  return out;
}

void TerminalPresenter::render_cursor(std::string& out, const TextScreen& screen) {
  if (!screen.cursor_visible()) {
    if (cursor_on_terminal_ != CursorOnTerminal::hidden) {
      out += esc::DECTCEM_hide;
      cursor_on_terminal_ = CursorOnTerminal::hidden;
    }
    return;
  }
  const int row = screen.cursor_row() - first_row_ + 1;
  const int column = cursor_column_shown(screen);
  const CursorOnTerminal wanted = screen.cursor_shape() == CursorShape::underline
                                      ? CursorOnTerminal::underline
                                      : CursorOnTerminal::block;
  if (wanted == cursor_on_terminal_ && on_terminal_.row == row && on_terminal_.column == column)
    return;
  const bool was_shown = cursor_on_terminal_ == CursorOnTerminal::underline ||
                         cursor_on_terminal_ == CursorOnTerminal::block;
  if (wanted != cursor_on_terminal_) {
    if (was_shown) out += esc::DECTCEM_hide;
    // Steady underline for overwrite, steady block for insert.
    out += wanted == CursorOnTerminal::underline ? esc::DECSCUSR_steady_underline
                                                 : esc::DECSCUSR_steady_block;
    cursor_shape_changed_ = true;
  }
  DiffWriter(out, on_terminal_, screen, look_, view_of(first_row_, rendered_size_))
      .move_to(row, column);
  if (wanted != cursor_on_terminal_ || !was_shown) out += esc::DECTCEM_show;
  cursor_on_terminal_ = wanted;
}

std::string TerminalPresenter::cursor_shape_restore() const {
  if (!cursor_shape_changed_) return {};
  if (!cursor_shape_at_start_.empty()) return cursor_shape_at_start_;
  return std::string(esc::DECSCUSR_default);
}

std::string TerminalPresenter::restore_sequence(const TextScreen& screen, TerminalSize size) {
  // The cursor is shown from now on: its row must be in view.
  std::string out;
  try {
    out = render_view(screen, size, true);
  } catch (const std::bad_alloc&) {
    // What the terminal shows is not known now; the rest still goes out.
    out.clear();
    invalidate();
    if (look_.glyphs.uses_line_drawing()) out += look_.glyphs.line_drawing_off();
  }
  out += esc::modes_to_defaults;
  out += cursor_shape_restore();
  if (notice_shown_) {
    // The shell's next line goes below the notice, not onto it.
    out += esc::CRLF;
  } else {
    esc::CUP(out, screen.cursor_row() - first_row_ + 1, cursor_column_shown(screen));
  }
  out += esc::DECTCEM_show;
  return out;
}

std::string TerminalPresenter::restore_sequence(const TextScreen* last_screen, TerminalSize size) {
  if (last_screen != nullptr) return restore_sequence(*last_screen, size);
  return std::string(esc::Joined<esc::modes_to_defaults, esc::DECTCEM_show>::text);
}

}  // namespace tally
