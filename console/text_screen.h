// TextScreen: the 25 x 80 colour character screen that everything in tm4 is
// drawn on. A plain model; the terminal presenter shows it on a real terminal.
//
// Positions are (row, column) from 1. The cursor column runs to 81, the
// wrap-pending state after a write into column 80: the move to the next row
// is deferred until another character follows, so a text ending exactly in
// column 80 followed by a line end moves down one row, not two.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "console/pc_colours.h"

namespace tally {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t foreground = light_grey;  // 0 to 15
  std::uint8_t background = black;       // 0 to 7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cursor's look while it is shown: the line editor shows an underline in
// overwrite mode and the lower half of the cell in insert mode.
enum class CursorShape { underline, half_block };

class TextScreen {
 public:
  TextScreen();

  // Colours stamped into every cell written or cleared from now on. Any
  // argument may be left out (keeps its value) but not all three.
  // Ranges: foreground 0-31 (16-31 blink), background 0-15, border 0-15.
  void set_colours(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                   std::optional<int> border = std::nullopt);

  // Row inside the text window, column 1-80, visibility 0 (hidden) or 1
  // (shown as an underline).
  // A left-out argument keeps its value. Ends a wrap-pending state.
  void move_cursor(std::optional<int> row, std::optional<int> column,
                   std::optional<int> visibility = std::nullopt);

  void write_text(std::string_view text);
  void write_line(std::string_view text);
  void line_end();

  void clear_screen();
  void set_text_window(int first_row, int last_row);

  // Output of the stop lines: each character replaces the cell's character
  // and keeps the cell's colours; the line end ignores the text window and
  // scrolls the whole screen from row 25.
  void write_plain(std::string_view text);
  void plain_line_end();

  // The cursor shape the presenter shows while the cursor is visible.
  void set_cursor_shape(CursorShape shape);
  void set_cursor_visible(bool visible);

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_visible() const { return cursor_visible_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }
  int window_first_row() const { return window_first_; }
  int window_last_row() const { return window_last_; }
  bool wrap_pending() const { return cursor_column_ > screen_columns; }

  // The characters of a row from a column on, as a text (for tests and tools).
  Text row_text(int row, int first_column = 1, int last_column = screen_columns) const;

  // Grows whenever something visible changes: a cell's content or colours,
  // or the cursor's visibility, shape or (while shown) position. The menu
  // loop compares it to tell an idle pass from one that drew.
  std::uint64_t revision() const { return revision_; }

 private:
  static int index(int row, int column) { return (row - 1) * screen_columns + (column - 1); }
  Cell blank_cell() const;
  void put(int row, int column, Cell cell);
  void scroll_up(int first_row, int last_row);
  void touch() { ++revision_; }

  std::array<Cell, screen_rows * screen_columns> cells_{};
  int foreground_ = light_grey;
  int background_ = black;
  int border_ = black;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = false;
  CursorShape cursor_shape_ = CursorShape::underline;
  int window_first_ = 1;
  int window_last_ = 24;
  std::uint64_t revision_ = 0;
};

}  // namespace tally
