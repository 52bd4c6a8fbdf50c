#include "console/terminal_presenter.h"

#include <cstdio>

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

}  // namespace

std::string size_notice(TerminalSize size) {
  char text[160];
  std::snprintf(text, sizeof text,
                "This program needs a terminal of at least 80 x 25; this one is %d x %d.",
                size.columns, size.rows);
  std::string notice = text;
  if (size.columns > 0 && notice.size() > static_cast<std::size_t>(size.columns))
    notice.resize(static_cast<std::size_t>(size.columns));
  return notice;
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
  std::string out;
  if (!size.fits()) {
    if (!notice_shown_) {
      out += esc::SGR_reset;
      out += esc::DECTCEM_hide;
      out += esc::CUP_home;
      out += esc::ED_all;
      out += size_notice(size);
      notice_shown_ = true;
      valid_ = false;
      cursor_state_ = 0;
      at_row_ = 0;
      at_column_ = 0;
    }
    return out;
  }
  if (notice_shown_) {
    notice_shown_ = false;
    valid_ = false;
  }

  // Nothing visible has changed since the last frame: no need to compare
  // every cell again (the program polls after every line it draws).
  if (valid_ && &screen == rendered_screen_ && screen.revision() == rendered_revision_)
    return out;
  rendered_screen_ = &screen;
  rendered_revision_ = screen.revision();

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
  }
  const std::size_t frame_start = out.size();
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const std::size_t index = static_cast<std::size_t>((row - 1) * screen_columns + column - 1);
      const Cell& cell = screen.cell(row, column);
      if (!full && shown_[index] == cell) continue;
      // A short run of unchanged cells in the current pen is cheaper to send
      // again than a cursor move over it.
      if (!full && at_row_ == row && at_column_ > 0 && at_column_ < column &&
          column - at_column_ <= 3) {
        bool same_pen = true;
        for (int between = at_column_; between < column; ++between) {
          const Cell& skipped = screen.cell(row, between);
          if (skipped.foreground != pen_.foreground || skipped.background != pen_.background ||
              (skipped.blink ? 1 : 0) != pen_.blink || skipped.code < 32 || skipped.code > 126)
            same_pen = false;
        }
        if (same_pen)
          for (int between = at_column_; between < column; ++between)
            put_cell(out, row, between, screen.cell(row, between));
      }
      put_cell(out, row, column, cell);
    }
  }
  valid_ = true;
  const bool cells_changed = out.size() > frame_start || full;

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
  const int row = screen.cursor_row();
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

std::string TerminalPresenter::restore_sequence(const TextScreen& screen) const {
  const int column = screen.cursor_column() > screen_columns ? screen_columns
                                                             : screen.cursor_column();
  std::string out(esc::modes_to_defaults);
  if (!notice_shown_) esc::CUP(out, screen.cursor_row(), column);
  out += esc::DECTCEM_show;
  return out;
}

}  // namespace tally
