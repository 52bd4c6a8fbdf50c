// Turns the TextScreen model into terminal output: the bytes that bring a
// terminal showing the previous frame up to date with the model. Only the
// cells that changed are sent, with as few cursor moves and colour changes
// as the terminal allows, so an unchanged screen costs nothing at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/text_screen.h"

namespace tally {

struct TerminalSize {
  int rows = screen_rows;
  int columns = screen_columns;
  bool fits() const { return rows >= screen_rows && columns >= screen_columns; }
};

class TerminalPresenter {
 public:
  // true_colour: the terminal takes 24-bit colours, so the exact PC palette
  // is sent instead of the 16 ANSI colours.
  explicit TerminalPresenter(bool true_colour = false) : true_colour_(true_colour) {}

  // The bytes to send for this frame (empty when nothing changed).
  std::string render(const TextScreen& screen, TerminalSize size);

  // Forget what the terminal shows: the next render clears it and paints
  // everything (after a resize, a return from suspension, the first paint),
  // the cursor's visibility and shape included: whoever had the terminal
  // meanwhile may have shown it.
  void invalidate() {
    valid_ = false;
    cursor_state_ = -1;
  }

  // What to send when the program ends: colours, line wrap, cursor shape
  // and visibility back to the terminal's defaults, the cursor at the
  // model's cursor position.
  std::string restore_sequence(const TextScreen& screen) const;

 private:
  struct Pen {
    int foreground = -1;
    int background = -1;
    int blink = -1;
  };
  void move_to(std::string& out, int row, int column);
  std::string colour_parameter(int pc_colour, bool foreground) const;
  void set_pen(std::string& out, const Cell& cell);
  void put_cell(std::string& out, int row, int column, const Cell& cell);
  void render_cursor(std::string& out, const TextScreen& screen);

  bool true_colour_;
  bool valid_ = false;
  // The screen and revision of the last frame rendered.
  const TextScreen* rendered_screen_ = nullptr;
  std::uint64_t rendered_revision_ = 0;
  bool notice_shown_ = false;
  std::array<Cell, screen_rows * screen_columns> shown_{};
  Pen pen_;
  int at_row_ = 0;  // where the terminal's cursor is; 0: unknown
  int at_column_ = 0;
  int cursor_state_ = -1;  // -1 unknown, 0 hidden, 1 underline, 2 half block
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

// The notice shown instead of the screen on a terminal that is too small.
std::string size_notice(TerminalSize size);

}  // namespace tally
