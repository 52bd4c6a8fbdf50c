// A terminal emulator (libvterm) in this process: bytes in, the screen a
// user would see out, cell by cell with colours, and the cursor. The
// pseudo-terminal harness puts one behind a real program; the presenter's
// tests feed it the presenter's output directly.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/pc_colours.h"

struct VTerm;
struct VTermScreen;

namespace tally::e2e {

struct ScreenCell {
  std::string text;  // the cell's character as UTF-8 ("" for an empty cell)
  int foreground = -1;  // ANSI colour index 0-15, -1 the terminal's default,
  int background = -1;  // 1000 + 0xRRGGBB for a 24-bit colour
  bool blink = false;
  // The attributes a terminal without colours shows.
  bool bold = false;
  bool underline = false;
  bool reverse = false;
};

// The UTF-8 bytes of a Unicode code point.
std::string utf8_of(char32_t code_point);

class VtermScreen {
 public:
  // answer: where the terminal's replies to queries go (nowhere if empty).
  VtermScreen(int rows, int columns,
              std::function<void(const char*, std::size_t)> answer = {});
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Rows and columns from 1.
  ScreenCell cell(int row, int column) const;
  std::string row_text(int row, int first_column, int last_column) const;
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  // libvterm's shape numbers: 1 block, 2 underline, 3 bar.
  int cursor_shape() const { return cursor_shape_; }
  int bells() const { return bells_; }

  // Called by the emulator.
  void note_cursor_visible(bool visible) { cursor_visible_ = visible; }
  void note_cursor_shape(int shape) { cursor_shape_ = shape; }
  void note_bell() { ++bells_; }
  void answer(const char* bytes, std::size_t length) {
    if (answer_) answer_(bytes, length);
  }

 private:
  int rows_;
  int columns_;
  std::function<void(const char*, std::size_t)> answer_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  int bells_ = 0;
};

}  // namespace tally::e2e
