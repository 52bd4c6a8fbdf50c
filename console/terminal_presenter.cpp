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

// The characters that show as a blank cell on the terminal.
bool shows_blank(std::uint8_t code) { return code == ' ' || code == 0 || code == 255; }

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
    if (!shows_blank(cell.code) || cell.background != black) return 2;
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

void TerminalPresenter::move_to(std::string& out, int row, int column) {
  if (at_row_ == row && at_column_ == column) return;
  if (at_row_ == row && at_column_ > 0 && column > at_column_) {
    // Forward on the same row: a short CUF beats a full position.
    esc::CUF(out, column - at_column_);
  } else {
    esc::CUP(out, row, column);
  }
  at_row_ = row;
  at_column_ = column;
}

std::string TerminalPresenter::colour_parameter(int pc_colour, bool foreground) const {
  std::string code;
  if (true_colour_) {
    code = foreground ? "38;2;" : "48;2;";
    append_rgb(code, pc_palette[pc_colour]);
  } else {
    const int ansi = pc_to_ansi_colour(pc_colour);
    esc::append_number(code, ansi < bright ? (foreground ? 30 : 40) + ansi
                                           : (foreground ? 90 : 100) + ansi - bright);
  }
  return code;
}

void TerminalPresenter::set_pen(std::string& out, const Cell& cell) {
  std::string parameters;
  auto add = [&](const std::string& parameter) {
    if (!parameters.empty()) parameters += ';';
    parameters += parameter;
  };
  const int blink = cell.blink ? 1 : 0;
  if (pen_.blink != blink) add(std::string(blink ? esc::SGR_blink : esc::SGR_no_blink));
  if (pen_.foreground != cell.foreground) add(colour_parameter(cell.foreground, true));
  if (pen_.background != cell.background) add(colour_parameter(cell.background, false));
  if (parameters.empty()) return;
  esc::SGR(out, parameters);
  pen_ = {cell.foreground, cell.background, blink};
}

void TerminalPresenter::put_cell(std::string& out, int row, int column, const Cell& cell) {
  move_to(out, row, column);
  set_pen(out, cell);
  out += cp437_to_utf8(cell.code);
  shown_[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)] = cell;
  // Line wrap is off, so the cursor stays on the last column after a write
  // there; where it stands then depends on the terminal, so forget it.
  if (column < screen_columns) {
    at_column_ = column + 1;
  } else {
    at_row_ = 0;
    at_column_ = 0;
  }
}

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
  pen_ = {};
  at_row_ = 0;
  at_column_ = 0;
  return out;
}

void TerminalPresenter::scroll_view(std::string& out, const TextScreen& screen, int first_row,
                                    TerminalSize size) {
  const int terminal_rows = std::min(size.rows, screen_rows);
  // The terminal erases the row that comes into view in the current
  // background, its full width: beyond column 80 that must be the
  // terminal's own, as on every other row.
  if (size.columns > screen_columns && pen_.background >= 0) {
    out += esc::SGR_reset;
    pen_ = {};
  }
  auto row_start = [&](int terminal_row) {
    return shown_.begin() + (terminal_row - 1) * screen_columns;
  };
  // A line feed on the bottom row and a reverse line feed on the top row
  // scroll on every terminal (SU and SD do not on the Linux console).
  int new_row = 0;
  if (first_row > first_row_) {
    if (at_row_ != terminal_rows) {
      esc::CUP(out, terminal_rows, 1);
      at_column_ = 1;
    }
    out += esc::LF;
    // With output processing on (keys from a pipe) the line feed also
    // returns the cursor to column 1.
    if (at_column_ != 1) at_column_ = 0;
    at_row_ = terminal_rows;
    std::move(row_start(2), row_start(terminal_rows + 1), row_start(1));
    new_row = terminal_rows;
  } else {
    if (at_row_ != 1) {
      out += esc::CUP_home;
      at_column_ = 1;
    }
    out += esc::RI;
    at_row_ = 1;
    std::move_backward(row_start(1), row_start(terminal_rows), row_start(terminal_rows + 1));
    new_row = 1;
  }
  first_row_ = first_row;
  // A blank of the background the new row was erased in looks the same
  // whatever its foreground, so it is taken as the screen's own cell and not
  // sent again.
  const int screen_row = new_row + first_row_ - 1;
  for (int column = 1; column <= screen_columns; ++column) {
    const Cell& cell = screen.cell(screen_row, column);
    Cell& erased = shown_[static_cast<std::size_t>((new_row - 1) * screen_columns + column - 1)];
    if (pen_.background < 0)
      erased = unknown_cell;
    else if (shows_blank(cell.code) && !cell.blink && cell.background == pen_.background)
      erased = cell;
    else
      erased = Cell{' ', static_cast<std::uint8_t>(pen_.foreground),
                    static_cast<std::uint8_t>(pen_.background), false};
  }
}

std::string TerminalPresenter::render_view(const TextScreen& screen, TerminalSize size,
                                           bool cursor_shown) {
  if (!(size == rendered_size_)) valid_ = false;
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

  const int terminal_rows = std::min(size.rows, screen_rows);
  const bool full = !valid_;
  if (full) {
    // No line wrap: a cell written in the last column must not move the
    // cursor on or scroll the terminal.
    out += esc::DECAWM_off;
    out += esc::SGR_reset;
    out += esc::CUP_home;
    out += esc::ED_all;
    pen_ = {};
    at_row_ = 1;
    at_column_ = 1;
    first_row_ = first_row;
  }
  const std::size_t frame_start = out.size();
  if (first_row != first_row_) scroll_view(out, screen, first_row, size);
  // Terminal row `row` shows screen row `row + shift`.
  const int shift = first_row_ - 1;
  for (int row = 1; row <= terminal_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const std::size_t index = static_cast<std::size_t>((row - 1) * screen_columns + column - 1);
      const Cell& cell = screen.cell(row + shift, column);
      if (!full && shown_[index] == cell) continue;
      // A short run of unchanged cells in the current pen is cheaper to send
      // again than a cursor move over it.
      if (!full && at_row_ == row && at_column_ > 0 && at_column_ < column &&
          column - at_column_ <= 3) {
        bool same_pen = true;
        for (int between = at_column_; between < column; ++between) {
          const Cell& skipped = screen.cell(row + shift, between);
          if (skipped.foreground != pen_.foreground || skipped.background != pen_.background ||
              (skipped.blink ? 1 : 0) != pen_.blink || skipped.code < 32 || skipped.code > 126)
            same_pen = false;
        }
        if (same_pen)
          for (int between = at_column_; between < column; ++between)
            put_cell(out, row, between, screen.cell(row + shift, between));
      }
      put_cell(out, row, column, cell);
    }
  }
  valid_ = true;
  const bool cells_changed = out.size() > frame_start || full;

  // Keep a visible cursor from flashing across the screen while cells are sent.
  if (cells_changed && cursor_state_ > 0) {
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
  const int column = screen.cursor_column() > screen_columns ? screen_columns
                                                             : screen.cursor_column();
  const int state = screen.cursor_shape() == CursorShape::underline ? 1 : 2;
  if (state == cursor_state_ && row == cursor_row_ && column == cursor_column_ &&
      at_row_ == row && at_column_ == column)
    return;
  if (state != cursor_state_) {
    if (cursor_state_ > 0) out += esc::DECTCEM_hide;
    // Steady underline for overwrite, steady block for insert.
    out += state == 1 ? esc::DECSCUSR_steady_underline : esc::DECSCUSR_steady_block;
  }
  move_to(out, row, column);
  if (state != cursor_state_ || cursor_state_ <= 0) out += esc::DECTCEM_show;
  cursor_state_ = state;
  cursor_row_ = row;
  cursor_column_ = column;
}

std::string TerminalPresenter::restore_sequence(const TextScreen& screen, TerminalSize size) {
  // The cursor is shown from now on: its row must be in view.
  std::string out = render_view(screen, size, true);
  out += esc::modes_to_defaults;
  if (notice_shown_) {
    // The shell's next line goes below the notice, not onto it.
    out += esc::CRLF;
  } else {
    const int column = screen.cursor_column() > screen_columns ? screen_columns
                                                               : screen.cursor_column();
    esc::CUP(out, screen.cursor_row() - first_row_ + 1, column);
  }
  out += esc::DECTCEM_show;
  return out;
}

}  // namespace tally
