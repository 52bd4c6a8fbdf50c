// The presenter's output read back by a real terminal emulator of 24 rows:
// what it shows must be rows 1 to 24 of the screen, or rows 2 to 25 while row
// 25 is in use, and a switch between the two must be a scroll, not a repaint.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/pc_colours.h"
#include "vt/terminal_presenter.h"
#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

// A screen with something on every row but 25, in several colours.
TextScreen busy_screen() {
  TextScreen screen;
  screen.set_colours(white, black, black);
  screen.clear_screen();
  screen.set_text_window(1, 25);
  for (int row = 1; row <= 24; ++row) {
    screen.set_colours(row % 15 + 1, row % 3 == 0 ? blue : black);
    screen.move_cursor(row, row, 0);
    screen.write_text("row " + std::to_string(row) + " \xC4\xC4\xFB");
  }
  screen.set_colours(white, black);
  screen.move_cursor(23, 1, 0);
  return screen;
}

// The first difference between the emulator's rows and the screen's rows
// from first_row on, or nothing. Columns beyond 80 are black blanks, never
// in the terminal's own background.
std::string difference(const PtyTerminal& terminal, const TextScreen& screen, int first_row,
                       int columns = screen_columns) {
  for (int row = 1; row <= 24; ++row) {
    for (int column = screen_columns + 1; column <= columns; ++column) {
      const ScreenCell shown = terminal.cell(row, column);
      if (!(shown.text.empty() || shown.text == " ") || shown.background != ansi_for_pc[black])
        return "terminal row " + std::to_string(row) + " column " + std::to_string(column) +
               ": not a black blank";
    }
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = screen.cell(row + first_row - 1, column);
      const ScreenCell shown = terminal.cell(row, column);
      const std::string glyph(cp437_to_utf8(cell.code));
      const std::string text = shown.text.empty() ? " " : shown.text;
      const bool blank = glyph == " ";
      if (text != glyph || shown.background != ansi_for_pc[cell.background] ||
          (!blank && shown.foreground != ansi_for_pc[cell.foreground]))
        return "terminal row " + std::to_string(row) + " column " + std::to_string(column) +
               ": shows \"" + text + "\" for \"" + glyph + "\"";
    }
  }
  return "";
}

void blank_row_25(TextScreen& screen) {
  screen.move_cursor(25, 1, 0);
  screen.write_text(spaces(screen_columns));
}

void follow_row_25(int columns) {
  PtyTerminal terminal(24, columns);
  TerminalPresenter presenter;
  TextScreen screen = busy_screen();
  const TerminalSize size{24, columns};
  terminal.scribble(presenter.render(screen, size));
  ASSERT_EQ(difference(terminal, screen, 1, columns), "");

  const struct {
    const char* what;
    void (*change)(TextScreen&);
    int first_row;
    bool switches;
  } steps[] = {
      {"the stop line on row 25",
       [](TextScreen& s) {
         s.move_cursor(25, 1, 0);
         s.write_plain("Hit any key to return to system");
         s.move_cursor(23, 1, 0);
       },
       2, true},
      {"a change on row 2 while the view is moved",
       [](TextScreen& s) {
         s.move_cursor(2, 60, 0);
         s.write_text("moved");
       },
       2, false},
      {"row 25 blank again",
       [](TextScreen& s) {
         blank_row_25(s);
         s.move_cursor(10, 1, 0);
       },
       1, true},
      {"the cursor shown on row 25",
       [](TextScreen& s) { s.move_cursor(25, 12, 1); },
       2, true},
      {"the screen scrolled by a line end on row 25",
       [](TextScreen& s) {
         s.write_text("typed");
         s.line_end();
         s.write_text("next");
       },
       2, false},
      {"the cursor away and row 25 cleared",
       [](TextScreen& s) {
         blank_row_25(s);
         s.move_cursor(5, 1, 0);
       },
       1, true},
  };
  for (const auto& step : steps) {
    step.change(screen);
    const std::string bytes = presenter.render(screen, size);
    terminal.scribble(bytes);
    EXPECT_EQ(view_first_row(screen, size, screen.cursor_visible()), step.first_row) << step.what;
    EXPECT_EQ(difference(terminal, screen, step.first_row, columns), "") << step.what;
    if (screen.cursor_visible()) {
      EXPECT_EQ(terminal.cursor_row(), screen.cursor_row() - step.first_row + 1) << step.what;
      EXPECT_EQ(terminal.cursor_column(), screen.cursor_column()) << step.what;
    }
    if (step.switches) {
      EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos) << step.what << ": a repaint";
      // One row comes into view: far less than a repaint of 24 rows.
      EXPECT_LT(bytes.size(), 200u) << step.what;
    }
  }

  // The end: the cursor is shown on row 25, so rows 2 to 25 are in view.
  screen.move_cursor(25, 1, 0);
  terminal.scribble(presenter.restore_sequence(screen, size));
  EXPECT_EQ(difference(terminal, screen, 2, columns), "");
  EXPECT_EQ(terminal.cursor_row(), 24);
  EXPECT_EQ(terminal.cursor_column(), 1);
}

TEST(TerminalView, TwentyFourRowsFollowRow25ByScrolling) {
  for (const int columns : {80, 100}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    follow_row_25(columns);
  }
}

TEST(TerminalView, TheNoticeEndsWithALineEnd) {
  PtyTerminal terminal(10, 50);
  TerminalPresenter presenter;
  const TextScreen screen = busy_screen();
  terminal.scribble(presenter.render(screen, {10, 50}));
  int last_row = 0;
  for (int row = 1; row <= 10; ++row)
    if (terminal.row_text(row, 1, 50) != std::string(50, ' ')) last_row = row;
  ASSERT_GT(last_row, 0) << "no notice";
  terminal.scribble(presenter.restore_sequence(screen, {10, 50}));
  EXPECT_EQ(terminal.cursor_row(), last_row + 1);
  EXPECT_EQ(terminal.cursor_column(), 1);
  EXPECT_TRUE(terminal.cursor_visible());
}

}  // namespace
}  // namespace tally::e2e
