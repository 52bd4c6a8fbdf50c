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

// Does the terminal's cell already look like the wanted one? A blank shows
// only its background (and, on a console that shows blink as a bright
// background, its blink bit); its foreground is seen nowhere.
bool looks_same(const Cell& shown, const Cell& wanted) {
  if (blank(wanted))
    return blank(shown) && shown.background == wanted.background && shown.blink == wanted.blink;
  return shown == wanted;
}

int decimal_digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// The background most of the screen's blanks have: what a whole-screen erase
// paints, so that the fewest cells are left to send.
int main_background(const TextScreen& screen) {
  std::array<int, pc_colour_count> count{};
  for (int row = 1; row <= screen_rows; ++row)
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (blank(cell) && !cell.blink) ++count[cell.background];
    }
  int best = screen.cell(1, 1).background;
  for (int colour = 0; colour < pc_colour_count; ++colour)
    if (count[colour] > count[best]) best = colour;
  return best;
}

// Brings one TerminalPicture up to date with the model, appending the bytes
// that do it on the terminal.
class Painter {
 public:
  Painter(std::string& out, TerminalPicture& picture, const TextScreen& model, bool true_colour,
          int terminal_columns)
      : out_(out),
        picture_(picture),
        model_(model),
        true_colour_(true_colour),
        terminal_columns_(terminal_columns) {}

  // Every cell whose look differs from the model's, row by row.
  void paint_changes() {
    for (int row = 1; row <= screen_rows; ++row) {
      int column = 1;
      while (column <= screen_columns) {
        if (!changed(row, column)) {
          ++column;
          continue;
        }
        const Cell& cell = model_.cell(row, column);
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
        while (run_end < screen_columns && looks_same(cell, model_.cell(row, run_end + 1))) {
          ++run_end;
          if (changed(row, run_end)) last_changed = run_end;
        }
        column = blank_cells(row, column, last_changed, run_end);
      }
    }
  }

  // The whole display erased in a background colour (blink off), the first
  // SGR parameters given first (to reset what another program left).
  void erase_display(int background, std::string_view first_parameters = {}) {
    std::string parameters(first_parameters);
    if (!first_parameters.empty()) picture_.blink = 0;  // SGR 0 ends blink
    if (picture_.blink != 0) add_parameter(parameters, esc::SGR_no_blink);
    if (picture_.background != background || !first_parameters.empty())
      add_parameter(parameters, colour_parameter(background, false));
    if (!parameters.empty()) esc::SGR(out_, parameters);
    if (!first_parameters.empty()) picture_.foreground = -1;
    picture_.background = background;
    picture_.blink = 0;
    out_ += esc::ED_all;
    Cell erased;
    erased.background = static_cast<std::uint8_t>(background);
    picture_.cells.fill(erased);
    picture_.outside_background = background;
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

  Cell& shown(int row, int column) {
    return picture_.cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
  }
  const Cell& shown(int row, int column) const {
    return picture_.cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
  }
  bool changed(int row, int column) const {
    return !looks_same(shown(row, column), model_.cell(row, column));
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
    // Up or down first (LF and the vertical moves keep the column), then
    // along the row.
    std::string vertical;
    if (row > from_row) {
      const int down = row - from_row;
      if (down <= 4)
        vertical.assign(static_cast<std::size_t>(down), esc::LF);
      else
        esc::CUD(vertical, down);
    } else if (row < from_row) {
      esc::CUU(vertical, from_row - row);
    }
    if (from_column == column) consider(vertical);
    std::string along = vertical + esc::CR;
    if (column > 1) esc::CUF(along, column - 1);
    consider(std::move(along));
    along = vertical;
    esc::CHA(along, column);
    consider(std::move(along));
    if (from_column > 0 && column > from_column) {
      along = vertical;
      esc::CUF(along, column - from_column);
      consider(std::move(along));
    }
    if (from_column > 0 && column < from_column) {
      const int back = from_column - column;
      along = vertical;
      if (back <= 4)
        along.append(static_cast<std::size_t>(back), esc::BS);
      else
        esc::CUB(along, back);
      consider(std::move(along));
    }
    // Writing the cells between again, when the pen fits them all.
    if (from_row == row && from_column > 0 && column > from_column) {
      std::size_t cost = 0;
      bool fits = true;
      for (int between = from_column; between < column && fits && cost < best.cost; ++between) {
        const Cell& cell = model_.cell(row, between);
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

  std::string colour_parameter(int pc_colour, bool foreground) const {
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

  static void add_parameter(std::string& parameters, std::string_view parameter) {
    if (!parameters.empty()) parameters += ';';
    parameters += parameter;
  }

  // One SGR for whatever the cell needs that the pen lacks (for a blank,
  // only the background and blink).
  void set_pen(const Cell& cell) {
    std::string parameters;
    const int blink = cell.blink ? 1 : 0;
    if (picture_.blink != blink) add_parameter(parameters, blink ? esc::SGR_blink : esc::SGR_no_blink);
    if (!blank(cell) && picture_.foreground != cell.foreground)
      add_parameter(parameters, colour_parameter(cell.foreground, true));
    if (picture_.background != cell.background)
      add_parameter(parameters, colour_parameter(cell.background, false));
    if (parameters.empty()) return;
    esc::SGR(out_, parameters);
    picture_.blink = blink;
    if (!blank(cell)) picture_.foreground = cell.foreground;
    picture_.background = cell.background;
  }

  // The model's cell at the cursor, which stands at (row, column) with a pen
  // that fits the cell.
  void write_cell(int row, int column) {
    const Cell& cell = model_.cell(row, column);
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
        run_end == screen_columns && (terminal_columns_ == screen_columns ||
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
          shown(row, column) = model_.cell(row, column);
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
      shown(row, column) = model_.cell(row, column);
    return last + 1;
  }

  std::string& out_;
  TerminalPicture& picture_;
  const TextScreen& model_;
  bool true_colour_;
  int terminal_columns_;
};

}  // namespace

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
      shown_.row = 0;
      shown_.column = 0;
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
    // cursor on or scroll the terminal. The pen starts from the defaults,
    // whatever another program left, and the whole display is erased in
    // the colour most of the screen's blanks have.
    out += esc::DECAWM_off;
    TerminalPicture fresh;
    Painter painter(out, fresh, screen, true_colour_, size.columns);
    painter.erase_display(main_background(screen), esc::SGR_default);
    painter.paint_changes();
    shown_ = fresh;
  } else {
    TerminalPicture updated = shown_;
    Painter(out, updated, screen, true_colour_, size.columns).paint_changes();
    // A change of most of the screen can cost less as an erase of the
    // whole display and a paint of what is not blank.
    constexpr std::size_t worth_trying_a_repaint = 64;
    if (out.size() > worth_trying_a_repaint) {
      std::string repaint;
      TerminalPicture fresh = shown_;
      Painter painter(repaint, fresh, screen, true_colour_, size.columns);
      painter.erase_display(main_background(screen));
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

  // Keep a visible cursor from flashing across the screen while cells are sent.
  if (cells_changed && cursor_state_ > 0) {
    out.insert(0, esc::DECTCEM_hide);
    cursor_state_ = 0;
  }
  render_cursor(out, screen, size.columns);
  return out;
}

void TerminalPresenter::render_cursor(std::string& out, const TextScreen& screen, int columns) {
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
      shown_.row == row && shown_.column == column)
    return;
  if (state != cursor_state_) {
    if (cursor_state_ > 0) out += esc::DECTCEM_hide;
    // Steady underline for overwrite, steady block for insert.
    out += state == 1 ? esc::DECSCUSR_steady_underline : esc::DECSCUSR_steady_block;
  }
  Painter(out, shown_, screen, true_colour_, columns).move_to(row, column);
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
