// Turns the TextScreen model into terminal output: the bytes that bring a
// terminal showing the previous frame up to date with the model. Only the
// cells whose look changed are sent (a blank's foreground shows nowhere),
// runs of blanks are erased rather than written, each cursor move is the
// cheapest of an absolute, a relative move and writing the cells between,
// and each colour change is one SGR; an unchanged screen costs nothing.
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

// What the terminal shows, as far as the presenter has drawn it: the cells,
// the pen (the SGR state that the next write or erase uses) and the cursor.
struct TerminalPicture {
  std::array<Cell, screen_rows * screen_columns> cells{};
  int foreground = -1;  // the pen; -1: not known
  int background = -1;
  int blink = -1;
  int row = 0;  // the cursor; 0: not known (the row can be known alone)
  int column = 0;
  // The colour of a larger terminal's cells beyond the 80 x 25, which an
  // erase to the end of a line reaches too; -1: not known.
  int outside_background = -1;
};

class TerminalPresenter {
 public:
  // true_colour: the terminal takes 24-bit colours, so the exact PC palette
  // is sent instead of the 16 ANSI colours.
  explicit TerminalPresenter(bool true_colour = false) : true_colour_(true_colour) {}

  // The bytes to send for this frame (empty when nothing changed).
  std::string render(const TextScreen& screen, TerminalSize size);

  // Forget what the terminal shows: the next render clears it and paints
  // everything (after a resize, a return from suspension, the first paint).
  void invalidate() { valid_ = false; }

  // What to send when the program ends: colours, line wrap, cursor shape
  // and visibility back to the terminal's defaults, the cursor at the
  // model's cursor position.
  std::string restore_sequence(const TextScreen& screen) const;

 private:
  void render_cursor(std::string& out, const TextScreen& screen, int columns);

  bool true_colour_;
  bool valid_ = false;
  // The screen and revision of the last frame rendered.
  const TextScreen* rendered_screen_ = nullptr;
  std::uint64_t rendered_revision_ = 0;
  bool notice_shown_ = false;
  TerminalPicture shown_;
  int cursor_state_ = -1;  // -1 unknown, 0 hidden, 1 underline, 2 half block
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

// The notice shown instead of the screen on a terminal that is too small.
std::string size_notice(TerminalSize size);

}  // namespace tally
