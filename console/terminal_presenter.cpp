#include "console/terminal_presenter.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/escape_sequences.h"
#include "console/pc_colours.h"

namespace tally {

namespace {

void append_rgb(std::string& out, const Rgb& rgb) {
  esc::append_number(out, rgb.red);
  out += ';';
  esc::append_number(out, rgb.green);
  out += ';';
  esc::append_number(out, rgb.blue);
}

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

// The SGR parameter of a PC colour: one of the 16 ANSI colours, or the
// palette's exact value on a terminal of 24-bit colours.
std::string colour_parameter(int pc_colour, bool foreground, bool true_colour) {
  std::string code;
  if (true_colour) {
    code = foreground ? "38;2;" : "48;2;";
    append_rgb(code, pc_palette[pc_colour]);
  } else {
    const int ansi = pc_to_ansi_colour(pc_colour);
    esc::append_number(code, ansi < bright ? (foreground ? 30 : 40) + ansi
                                           : (foreground ? 90 : 100) + ansi - bright);
  }
  return code;
}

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

int decimal_digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// Where the terminal shows the screen: its first row shows screen row
// 1 + shift, and it has rows rows of the screen (25, or 24 of them).
struct View {
  int shift = 0;
  int rows = screen_rows;
  int terminal_columns = screen_columns;
  int terminal_rows = screen_rows;
};

// The view of a terminal of this size whose first row shows first_row.
View view_of(int first_row, TerminalSize size) {
  return {first_row - 1, std::min(size.rows, screen_rows), size.columns, size.rows};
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

// Brings one TerminalPicture up to date with the model, appending the bytes
// that do it on the terminal. Rows are the terminal's.
class Painter {
 public:
  Painter(std::string& out, TerminalPicture& picture, const TextScreen& model, bool true_colour,
          View view)
      : out_(out), picture_(picture), model_(model), true_colour_(true_colour), view_(view) {}

  // Every cell whose look differs from the model's, row by row.
  void paint_changes() {
    for (int row = 1; row <= view_.rows; ++row) {
      int column = 1;
      while (column <= screen_columns) {
        if (!changed(row, column)) {
          ++column;
          continue;
        }
        const Cell& cell = wanted(row, column);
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
          if (changed(row, run_end)) last_changed = run_end;
        }
        column = blank_cells(row, column, last_changed, run_end);
      }
    }
  }

  // Every cell of the screen erased in a background colour (blink off).
  // On a terminal of the screen's width and no more rows, one erase of the
  // whole display in that colour, after reset (SGR 0) when asked; on a
  // larger one the area beyond the screen keeps the terminal's own
  // background: the display erased after SGR 0, then each row of the screen
  // erased in the colour.
  void erase_display(int background, bool reset) {
    const bool screen_only =
        view_.terminal_columns == screen_columns && view_.terminal_rows <= screen_rows;
    std::string parameters;
    if (reset || !screen_only) {
      parameters = esc::SGR_default;
      picture_.foreground = picture_.background = -1;
      picture_.blink = 0;
    }
    if (!screen_only) {
      esc::SGR(out_, parameters);
      parameters.clear();
      out_ += esc::ED_all;
      out_ += esc::CUP_home;
      picture_.row = 1;
      picture_.column = 1;
    }
    if (picture_.blink != 0) add_parameter(parameters, esc::SGR_no_blink);
    if (picture_.background != background)
      add_parameter(parameters, colour_parameter(background, false, true_colour_));
    if (!parameters.empty()) esc::SGR(out_, parameters);
    picture_.background = background;
    picture_.blink = 0;
    if (screen_only) {
      out_ += esc::ED_all;
      picture_.outside_background = background;
    } else {
      // Down the first column: a line feed keeps it or returns to it.
      for (int row = 1; row <= view_.rows; ++row) {
        if (row > 1) out_ += esc::LF;
        esc::ECH(out_, screen_columns);
      }
      picture_.row = view_.rows;
      picture_.outside_background = -1;
    }
    Cell erased;
    erased.background = static_cast<std::uint8_t>(background);
    picture_.cells.fill(erased);
  }

  // The cursor to (row, column) by the cheapest way there.
  void move_to(int row, int column) {
    const Move move = cheapest_move(picture_.row, picture_.column, row, column);
    if (move.rewrite) {
      for (int between = picture_.column; between < column; ++between) write_cell(row, between);
    } else {
      out_ += move.bytes;
    }
    picture_.row = row;
    picture_.column = column;
  }

 private:
  struct Move {
    std::string bytes;
    bool rewrite = false;  // by writing the cells between again (bytes unused)
    std::size_t cost = 0;
  };

  // The screen's cell that the terminal's (row, column) shows.
  const Cell& wanted(int row, int column) const { return model_.cell(row + view_.shift, column); }
  Cell& shown(int row, int column) {
    return picture_.cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
  }
  const Cell& shown(int row, int column) const {
    return picture_.cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
  }
  bool changed(int row, int column) const {
    return !looks_same(shown(row, column), wanted(row, column));
  }
  // Can the cell be written with the pen as it is?
  bool fits_pen(const Cell& cell) const {
    return cell.background == picture_.background && (cell.blink ? 1 : 0) == picture_.blink &&
           (blank(cell) || cell.foreground == picture_.foreground);
  }

  Move cheapest_move(int from_row, int from_column, int row, int column) const {
    Move best;
    if (from_row == row && from_column == column) return best;
    esc::CUP(best.bytes, row, column);
    best.cost = best.bytes.size();
    if (from_row == 0) return best;
    auto consider = [&best](std::string bytes) {
      if (bytes.size() < best.cost) {
        best.cost = bytes.size();
        best.bytes = std::move(bytes);
        best.rewrite = false;
      }
    };
    // Up or down first, then along the row. CUU and CUD keep the column;
    // after LF it is the same or the first (output processing turns LF
    // into CR LF), so only a move to an absolute column may follow it.
    std::string vertical;
    std::string line_feeds;
    if (row > from_row) {
      esc::CUD(vertical, row - from_row);
      if (row - from_row <= 4)
        for (int down = from_row; down < row; ++down) line_feeds += esc::LF;
    } else if (row < from_row) {
      esc::CUU(vertical, from_row - row);
    }
    for (const bool after_line_feeds : {false, true}) {
      if (after_line_feeds && line_feeds.empty()) break;
      const std::string& down = after_line_feeds ? line_feeds : vertical;
      std::string along = down;
      along += esc::CR;
      if (column > 1) esc::CUF(along, column - 1);
      consider(std::move(along));
      along = down;
      esc::CHA(along, column);
      consider(std::move(along));
    }
    if (from_column == column) consider(vertical);
    if (from_column > 0 && column > from_column) {
      std::string along = vertical;
      esc::CUF(along, column - from_column);
      consider(std::move(along));
    }
    if (from_column > 0 && column < from_column) {
      const int back = from_column - column;
      std::string along = vertical;
      if (back <= 4) {
        for (int step = 0; step < back; ++step) along += esc::BS;
      } else {
        esc::CUB(along, back);
      }
      consider(std::move(along));
    }
    // Writing the cells between again, when the pen fits them all.
    if (from_row == row && from_column > 0 && column > from_column) {
      std::size_t cost = 0;
      bool fits = true;
      for (int between = from_column; between < column && fits && cost < best.cost; ++between) {
        const Cell& cell = wanted(row, between);
        fits = fits_pen(cell);
        cost += cp437_to_utf8(cell.code).size();
      }
      if (fits && cost < best.cost) {
        best.bytes.clear();
        best.cost = cost;
        best.rewrite = true;
      }
    }
    return best;
  }

  static void add_parameter(std::string& parameters, std::string_view parameter) {
    if (!parameters.empty()) parameters += ';';
    parameters += parameter;
  }

  // One SGR for whatever the cell needs that the pen lacks (for a blank,
  // only the background and blink).
  void set_pen(const Cell& cell) {
    std::string parameters;
    const int blink = cell.blink ? 1 : 0;
    if (picture_.blink != blink)
      add_parameter(parameters, blink ? esc::SGR_blink : esc::SGR_no_blink);
    if (!blank(cell) && picture_.foreground != cell.foreground)
      add_parameter(parameters, colour_parameter(cell.foreground, true, true_colour_));
    if (picture_.background != cell.background)
      add_parameter(parameters, colour_parameter(cell.background, false, true_colour_));
    if (parameters.empty()) return;
    esc::SGR(out_, parameters);
    picture_.blink = blink;
    if (!blank(cell)) picture_.foreground = cell.foreground;
    picture_.background = cell.background;
  }

  // The model's cell at the cursor, which stands at (row, column) with a pen
  // that fits the cell.
  void write_cell(int row, int column) {
    const Cell& cell = wanted(row, column);
    out_ += cp437_to_utf8(cell.code);
    shown(row, column) = cell;
    // Line wrap is off, so the row stays; after a write in the last column
    // the cursor's column depends on the terminal's width.
    picture_.column = column < screen_columns ? column + 1 : 0;
  }

  static std::size_t erase_cost(int count) {
    return esc::CSI.size() + 1 + (count == 1 ? 0 : static_cast<std::size_t>(decimal_digits(count)));
  }

  // The changed blanks from first to last (all in one look, the cursor on
  // first with the pen set for them), the run of that look going on to
  // run_end. Each way is priced with the move to the next change on the
  // row: erasing them all at once (ECH, or EL when the run ends the row),
  // writing them all as spaces, or stretch by stretch, moving over the
  // unchanged ones between. Returns the column after the cells dealt with.
  int blank_cells(int row, int first, int last, int run_end) {
    // An erase to the end of the line also reaches a larger terminal's
    // cells beyond column 80: only when they are in the same colour.
    const bool to_line_end =
        run_end == screen_columns && (view_.terminal_columns == screen_columns ||
                                      picture_.outside_background == picture_.background);
    int next = last + 1;
    while (next <= screen_columns && !changed(row, next)) ++next;
    auto move_cost = [&](int from, int to) -> std::size_t {
      if (to > screen_columns) return 0;
      return cheapest_move(row, from > screen_columns ? 0 : from, row, to).cost;
    };
    const int count = last - first + 1;
    const std::size_t erase_all =
        (to_line_end ? esc::EL_to_end.size() : erase_cost(count)) + move_cost(first, next);
    const std::size_t write_all = static_cast<std::size_t>(count) + move_cost(last + 1, next);

    std::size_t by_stretches = 0;
    int at = first;
    int first_stretch_end = first;
    bool erase_first_stretch = false;
    for (int start = first; start <= last;) {
      int end = start;
      while (end < last && changed(row, end + 1)) ++end;
      int following = end + 1;
      while (following <= last && !changed(row, following)) ++following;
      const int target = following > last ? next : following;
      const int length = end - start + 1;
      by_stretches += move_cost(at, start);
      const bool erase = erase_cost(length) + move_cost(start, target) <
                         static_cast<std::size_t>(length) + move_cost(end + 1, target);
      by_stretches += erase ? erase_cost(length) : static_cast<std::size_t>(length);
      at = erase ? start : end + 1;
      if (start == first) {
        first_stretch_end = end;
        erase_first_stretch = erase;
      }
      start = following;
    }
    by_stretches += move_cost(at, next);

    if (by_stretches < erase_all && by_stretches < write_all) {
      // This stretch now; the later ones come round again in the row's loop.
      if (erase_first_stretch) {
        esc::ECH(out_, first_stretch_end - first + 1);
        for (int column = first; column <= first_stretch_end; ++column)
          shown(row, column) = wanted(row, column);
      } else {
        for (int column = first; column <= first_stretch_end; ++column) write_cell(row, column);
      }
      return first_stretch_end + 1;
    }
    if (write_all <= erase_all) {
      for (int column = first; column <= last; ++column) write_cell(row, column);
      return last + 1;
    }
    if (to_line_end) {
      out_ += esc::EL_to_end;
    } else {
      esc::ECH(out_, count);
    }
    for (int column = first; column <= (to_line_end ? screen_columns : last); ++column)
      shown(row, column) = wanted(row, column);
    return last + 1;
  }

  std::string& out_;
  TerminalPicture& picture_;
  const TextScreen& model_;
  bool true_colour_;
  View view_;
};

}  // namespace

std::string TerminalPresenter::render(const TextScreen& screen, TerminalSize size) {
  return render_view(screen, size, screen.cursor_visible());
}

std::string TerminalPresenter::render_notice(TerminalSize size) {
  std::string out;
  out += esc::DECAWM_off;
  out += esc::SGR_reset;
  out += esc::DECTCEM_hide;
  out += esc::CUP_home;
  out += esc::ED_all;
  const std::vector<std::string> lines = size_notice_lines(size);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (line > 0) esc::CUP(out, static_cast<int>(line) + 1, 1);
    out += lines[line];
  }
  notice_shown_ = true;
  valid_ = true;
  rendered_size_ = size;
  cursor_state_ = 0;
  shown_ = TerminalPicture{};
  return out;
}

void TerminalPresenter::scroll_view(std::string& out, TerminalPicture& picture, int first_row,
                                    TerminalSize size) {
  const int terminal_rows = std::min(size.rows, screen_rows);
  // The terminal erases the row that comes into view in the current
  // background, its full width: beyond column 80 that must be the colour
  // of the rest of that area.
  if (size.columns > screen_columns && picture.background >= 0 &&
      picture.background != picture.outside_background) {
    if (picture.outside_background >= 0) {
      esc::SGR(out, colour_parameter(picture.outside_background, false, true_colour_));
      picture.background = picture.outside_background;
    } else {
      out += esc::SGR_reset;
      picture.foreground = picture.background = -1;
      picture.blink = 0;
    }
  }
  auto row_start = [&](int terminal_row) {
    return picture.cells.begin() + (terminal_row - 1) * screen_columns;
  };
  // A line feed on the bottom row and a reverse line feed on the top row
  // scroll on every terminal (SU and SD do not on the Linux console).
  int new_row = 0;
  if (first_row > first_row_) {
    if (picture.row != terminal_rows) {
      esc::CUP(out, terminal_rows, 1);
      picture.column = 1;
    }
    out += esc::LF;
    // With output processing on (keys from a pipe) the line feed also
    // returns the cursor to column 1.
    if (picture.column != 1) picture.column = 0;
    picture.row = terminal_rows;
    std::move(row_start(2), row_start(terminal_rows + 1), row_start(1));
    new_row = terminal_rows;
  } else {
    if (picture.row != 1) {
      out += esc::CUP_home;
      picture.column = 1;
    }
    out += esc::RI;
    picture.row = 1;
    std::move_backward(row_start(1), row_start(terminal_rows), row_start(terminal_rows + 1));
    new_row = 1;
  }
  first_row_ = first_row;
  // The new row shows blanks in the background it was erased in (the
  // terminal's own when that is not known).
  Cell erased = unknown_cell;
  if (picture.background >= 0)
    erased = Cell{' ', light_grey, static_cast<std::uint8_t>(picture.background),
                  picture.blink == 1};
  std::fill(row_start(new_row), row_start(new_row + 1), erased);
}

std::string TerminalPresenter::render_view(const TextScreen& screen, TerminalSize size,
                                           bool cursor_shown) {
  if (size != rendered_size_) valid_ = false;
  if (!size.shows_screen()) {
    if (valid_ && notice_shown_) return {};
    return render_notice(size);
  }
  if (notice_shown_) {
    notice_shown_ = false;
    valid_ = false;
  }

  const int first_row = view_first_row(screen, size, cursor_shown);
  // Nothing visible has changed since the last frame: no need to compare
  // every cell again (the program polls after every line it draws).
  std::string out;
  if (valid_ && &screen == rendered_screen_ && screen.revision() == rendered_revision_ &&
      first_row == first_row_)
    return out;
  rendered_screen_ = &screen;
  rendered_revision_ = screen.revision();
  rendered_size_ = size;

  const View view = view_of(first_row, size);
  const bool full = !valid_;
  if (full) {
    // No line wrap: a cell written in the last column must not move the
    // cursor on or scroll the terminal. The pen starts from the defaults,
    // whatever another program left, and the whole display is erased in
    // the colour most of the screen's blanks have.
    first_row_ = first_row;
    out += esc::DECAWM_off;
    TerminalPicture fresh;
    Painter painter(out, fresh, screen, true_colour_, view);
    painter.erase_display(main_background(screen, view), true);
    painter.paint_changes();
    shown_ = fresh;
  } else {
    TerminalPicture updated = shown_;
    const TerminalPicture before = shown_;
    if (first_row != first_row_) scroll_view(out, updated, first_row, size);
    Painter(out, updated, screen, true_colour_, view).paint_changes();
    // A change of most of the screen can cost less as an erase of the
    // whole display and a paint of what is not blank.
    constexpr std::size_t worth_trying_a_repaint = 64;
    if (out.size() > worth_trying_a_repaint) {
      std::string repaint;
      TerminalPicture fresh = before;
      Painter painter(repaint, fresh, screen, true_colour_, view);
      painter.erase_display(main_background(screen, view), false);
      painter.paint_changes();
      if (repaint.size() < out.size()) {
        out.swap(repaint);
        updated = fresh;
      }
    }
    shown_ = updated;
  }
  valid_ = true;
  const bool cells_changed = !out.empty() || full;

  // Keep a visible (or unknown) cursor from flashing across the screen while
  // cells are sent.
  if (cells_changed && cursor_state_ != 0) {
    out.insert(0, esc::DECTCEM_hide);
    cursor_state_ = 0;
  }
  render_cursor(out, screen);
  return out;
}

void TerminalPresenter::render_cursor(std::string& out, const TextScreen& screen) {
  if (!screen.cursor_visible()) {
    if (cursor_state_ != 0) {
      out += esc::DECTCEM_hide;
      cursor_state_ = 0;
    }
    return;
  }
  const int row = screen.cursor_row() - first_row_ + 1;
  const int column = cursor_column_shown(screen);
  const int state = screen.cursor_shape() == CursorShape::underline ? 1 : 2;
  if (state == cursor_state_ && shown_.row == row && shown_.column == column) return;
  if (state != cursor_state_) {
    if (cursor_state_ > 0) out += esc::DECTCEM_hide;
    // Steady underline for overwrite, steady block for insert.
    out += state == 1 ? esc::DECSCUSR_steady_underline : esc::DECSCUSR_steady_block;
  }
  Painter(out, shown_, screen, true_colour_, view_of(first_row_, rendered_size_))
      .move_to(row, column);
  if (state != cursor_state_ || cursor_state_ <= 0) out += esc::DECTCEM_show;
  cursor_state_ = state;
}

std::string TerminalPresenter::restore_sequence(const TextScreen& screen, TerminalSize size) {
  // The cursor is shown from now on: its row must be in view.
  std::string out = render_view(screen, size, true);
  out += esc::modes_to_defaults;
  if (notice_shown_) {
    // The shell's next line goes below the notice, not onto it.
    out += esc::CRLF;
  } else {
    esc::CUP(out, screen.cursor_row() - first_row_ + 1, cursor_column_shown(screen));
  }
  out += esc::DECTCEM_show;
  return out;
}

}  // namespace tally
