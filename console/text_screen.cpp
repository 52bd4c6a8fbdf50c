/*
 * Keeps the character grid in memory and counts its visible changes. After construction every cell
 * write goes through put, which raises the revision only for a real difference; cursor moves raise
 * it themselves, and only while the cursor is shown. Two output paths share the grid and cursor:
 * write_text uses the current colours and scrolls the text window, write_plain keeps the colours
 * it finds and scrolls the whole screen.
 */
#include "console/text_screen.h"

#include "base/stop.h"

namespace tally {

namespace {
bool in_range(int value, int low, int high) { return value >= low && value <= high; }
}  // namespace

// Filled directly rather than through put, so the revision still starts at 0.
TextScreen::TextScreen() { cells_.fill(blank_cell()); }

Cell TextScreen::blank_cell() const {
  Cell blank;
  blank.code = ' ';
  // A foreground of 20 becomes colour 4 with blink set.
  blank.foreground = static_cast<std::uint8_t>(foreground_ % blinking);
  blank.blink = foreground_ >= blinking;
  // Text backgrounds have no intensity bit: 8 to 15 show as 0 to 7.
  blank.background = static_cast<std::uint8_t>(background_ % bright);
  return blank;
}

void TextScreen::put(int row, int column, Cell cell) {
  Cell& target = cells_[index(row, column)];
  if (target != cell) {
    target = cell;
    touch();
  }
}

void TextScreen::set_colours(std::optional<int> foreground, std::optional<int> background,
                             std::optional<int> border) {
  if (!foreground && !background && !border) error_stop(illegal_function_call);
  constexpr int last_colour = pc_colour_count - 1;
  if (foreground && !in_range(*foreground, 0, blinking + last_colour))
    error_stop(illegal_function_call);
  if (background && !in_range(*background, 0, last_colour)) error_stop(illegal_function_call);
  if (border && !in_range(*border, 0, last_colour)) error_stop(illegal_function_call);
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  if (border) border_ = *border;
}

void TextScreen::move_cursor(std::optional<int> row, std::optional<int> column,
                             std::optional<int> visibility) {
  const int new_row = row.value_or(cursor_row_);
  // A left-out column in the wrap-pending state stays on the last column: the
  // move ends the pending wrap without leaving the row.
  const int new_column = column.value_or(cursor_column_ > screen_columns ? screen_columns
                                                                        : cursor_column_);
  // A kept row is checked too: with a window ending at 24 and the cursor on row 25 after
  // plain_line_end, leaving the row out is refused.
  if (!in_range(new_row, window_first_, window_last_)) error_stop(illegal_function_call);
  if (!in_range(new_column, 1, screen_columns)) error_stop(illegal_function_call);
  if (visibility && !in_range(*visibility, 0, 1)) error_stop(illegal_function_call);
  if (cursor_visible_ && (new_row != cursor_row_ || new_column != cursor_column_)) touch();
  cursor_row_ = new_row;
  cursor_column_ = new_column;
  if (visibility == 1) set_cursor_shape(CursorShape::underline);
  if (visibility) set_cursor_visible(*visibility == 1);
}

void TextScreen::scroll_up(int first_row, int last_row) {
  // Goes from the top down, so each row is copied before it is overwritten. A one-row range skips
  // the copying and is just blanked.
  for (int row = first_row; row < last_row; ++row)
    for (int column = 1; column <= screen_columns; ++column)
      put(row, column, cell(row + 1, column));
  const Cell blank = blank_cell();
  for (int column = 1; column <= screen_columns; ++column) put(last_row, column, blank);
}

void TextScreen::line_end() {
  if (cursor_visible_) touch();
  cursor_column_ = 1;
  // The cursor may stand below the window after plain output; it then comes back to the window's
  // last row.
  if (cursor_row_ >= window_last_) {
    scroll_up(window_first_, window_last_);
    cursor_row_ = window_last_;
  } else {
    ++cursor_row_;
  }
}

void TextScreen::write_text(std::string_view text) {
  const int columns_left = cursor_column_ > screen_columns ? 0 : screen_columns - cursor_column_ + 1;
  // A text that does not fit moves to the next row whole: from column 75 six characters fit and
  // leave the cursor at 81, seven start a new row. From column 1 a longer text is split at column
  // 80 instead.
  if (static_cast<long>(text.size()) > columns_left && cursor_column_ != 1) line_end();
  Cell stamped = blank_cell();
  for (const char character : text) {
    if (cursor_column_ > screen_columns) line_end();
    stamped.code = static_cast<std::uint8_t>(character);
    put(cursor_row_, cursor_column_, stamped);
    ++cursor_column_;
  }
  // Rewriting identical characters changes no cell, yet the shown cursor has moved.
  if (cursor_visible_ && !text.empty()) touch();
}

void TextScreen::write_line(std::string_view text) {
  write_text(text);
  line_end();
}

void TextScreen::clear_screen() {
  const Cell blank = blank_cell();
  // Clears all 25 rows, also those outside the window, though the cursor returns to the window's
  // first row.
  for (int row = 1; row <= screen_rows; ++row)
    for (int column = 1; column <= screen_columns; ++column) put(row, column, blank);
  if (cursor_visible_) touch();
  cursor_row_ = window_first_;
  cursor_column_ = 1;
}

void TextScreen::set_text_window(int first_row, int last_row) {
  if (!(1 <= first_row && first_row <= last_row && last_row <= screen_rows))
    error_stop(illegal_function_call);
  window_first_ = first_row;
  window_last_ = last_row;
  if (cursor_visible_) touch();
  cursor_row_ = first_row;
  cursor_column_ = 1;
}

void TextScreen::plain_line_end() {
  if (cursor_visible_) touch();
  cursor_column_ = 1;
  if (cursor_row_ >= screen_rows) {
    scroll_up(1, screen_rows);
    cursor_row_ = screen_rows;
  } else {
    ++cursor_row_;
  }
}

void TextScreen::write_plain(std::string_view text) {
  for (const char character : text) {
    if (cursor_column_ > screen_columns) plain_line_end();
    // Read after any wrap, so the colours come from the cell being replaced.
    Cell kept = cell(cursor_row_, cursor_column_);
    kept.code = static_cast<std::uint8_t>(character);
    put(cursor_row_, cursor_column_, kept);
    ++cursor_column_;
  }
  if (cursor_visible_ && !text.empty()) touch();
}

void TextScreen::set_cursor_shape(CursorShape shape) {
  if (shape != cursor_shape_) {
    cursor_shape_ = shape;
    touch();
  }
}

void TextScreen::set_cursor_visible(bool visible) {
  if (visible != cursor_visible_) {
    cursor_visible_ = visible;
    touch();
  }
}

Text TextScreen::row_text(int row, int first_column, int last_column) const {
  Text text;
  // The columns must lie within 1 to 80: index would map column 81 to the next row's first cell.
  for (int column = first_column; column <= last_column; ++column)
    text.push_back(static_cast<char>(cell(row, column).code));
  return text;
}

}  // namespace tally
