#include "console/terminal_presenter.h"
#include "console/pc_colours.h"

#include <gtest/gtest.h>

#include "tests/unit/screen_test_support.h"

namespace tally {
namespace {

TEST(TerminalPresenter, FirstFrameClearsAndPaintsAndAnUnchangedFrameSendsNothing) {
  TerminalPresenter presenter;
  TextScreen screen = working_screen();
  const std::string first = presenter.render(screen, {});
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("\x1b[?7l"), std::string::npos) << "line wrap off";
  EXPECT_GE(first.size(), 2000u) << "every cell painted";
  EXPECT_EQ(presenter.render(screen, {}), "");
  // Rewriting cells with what they hold is no change either.
  screen.move_cursor(2, 11, 0);
  screen.write_text(Text(10, ' '));
  EXPECT_EQ(presenter.render(screen, {}), "");
}

TEST(TerminalPresenter, SendsOnlyTheChangedCellWithItsPositionAndColours) {
  TerminalPresenter presenter;
  TextScreen screen = working_screen();
  (void)presenter.render(screen, {});
  screen.set_colours(yellow, red);
  screen.move_cursor(2, 11, 0);
  screen.write_text("A");
  // Yellow (PC 14) is bright ANSI yellow (93), red (PC 4) is ANSI red (41).
  EXPECT_EQ(presenter.render(screen, {}), "\x1b[2;11H\x1b[93;41mA");
}

TEST(TerminalPresenter, EveryVisibleChangeAfterAnIdleFrameIsSent) {
  TerminalPresenter presenter;
  TextScreen screen = working_screen();
  screen.move_cursor(10, 10, 1);
  (void)presenter.render(screen, {});
  ASSERT_EQ(presenter.render(screen, {}), "");
  const struct {
    const char* what;
    void (*change)(TextScreen&);
    const char* expected_in_output;
  } changes[] = {
      {"plain text", [](TextScreen& s) { s.write_plain("Hi"); }, "Hi"},
      {"plain text moves the shown cursor", [](TextScreen& s) { s.write_plain("  "); },
       "\x1b[2C"},
      {"cursor move", [](TextScreen& s) { s.move_cursor(12, 3); }, "\x1b[12;3H"},
      {"line end", [](TextScreen& s) { s.line_end(); }, "\x1b[13;1H"},
      {"shape", [](TextScreen& s) { s.set_cursor_shape(CursorShape::half_block); }, "\x1b[2 q"},
      {"hidden", [](TextScreen& s) { s.set_cursor_visible(false); }, "\x1b[?25l"},
  };
  for (const auto& c : changes) {
    c.change(screen);
    EXPECT_NE(presenter.render(screen, {}).find(c.expected_in_output), std::string::npos) << c.what;
    EXPECT_EQ(presenter.render(screen, {}), "") << c.what << ": then idle again";
  }
}

TEST(TerminalPresenter, MapsPcColoursToAnsi) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(pc_to_ansi_colour(colour), expected[colour]) << colour;
}

TEST(TerminalPresenter, ShowsTheCursorOnlyWhenTheModelDoes) {
  TerminalPresenter presenter;
  TextScreen screen = working_screen();
  (void)presenter.render(screen, {});
  screen.move_cursor(23, 42, 1);
  const std::string shown = presenter.render(screen, {});
  EXPECT_NE(shown.find("\x1b[23;42H"), std::string::npos);
  EXPECT_NE(shown.find("\x1b[4 q"), std::string::npos) << "underline";
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(presenter.render(screen, {}), "");
  screen.set_cursor_shape(CursorShape::half_block);
  EXPECT_NE(presenter.render(screen, {}).find("\x1b[2 q"), std::string::npos);
  screen.set_cursor_visible(false);
  EXPECT_EQ(presenter.render(screen, {}), "\x1b[?25l");
}

TEST(TerminalPresenter, ControlCodesInCellsNeverGoOutRaw) {
  TerminalPresenter presenter;
  TextScreen screen = working_screen();
  (void)presenter.render(screen, {});
  screen.move_cursor(5, 1, 0);
  screen.write_text(Text("\x1b[2J\x07\x0d\x0a\x00\x7f\x9b", 10));
  const std::string out = presenter.render(screen, {});
  const std::string move = "\x1b[5;1H";
  ASSERT_EQ(out.substr(0, move.size()), move);
  const std::string cells = out.substr(move.size());
  ASSERT_GE(cells.size(), 10u);
  for (const char byte : cells) {
    const auto code = static_cast<unsigned char>(byte);
    EXPECT_TRUE(code >= 0x20 && code != 0x7f) << "raw byte " << int(code) << " sent";
  }
}

TEST(TerminalPresenter, SmallTerminalGetsANoticeThenAFullRepaint) {
  // One row or one column short of 80 x 24, the size the screen needs at least.
  for (const TerminalSize small : {TerminalSize{23, 80}, TerminalSize{24, 79}}) {
    TerminalPresenter presenter;
    TextScreen screen = working_screen();
    (void)presenter.render(screen, {});
    const std::string notice = presenter.render(screen, small);
    const std::string found =
        std::to_string(small.columns) + " x " + std::to_string(small.rows);
    EXPECT_NE(notice.find("80 x 24"), std::string::npos) << found;
    EXPECT_NE(notice.find(found), std::string::npos) << found;
    EXPECT_TRUE(presenter.notice_shown()) << found;
    EXPECT_EQ(presenter.render(screen, small), "") << found;
    const std::string repaint = presenter.render(screen, {30, 100});
    EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos) << found;
    EXPECT_GE(repaint.size(), 2000u) << found;
    EXPECT_FALSE(presenter.notice_shown()) << found;
  }
}

// On 24 rows the terminal shows rows 2 to 25 while row 25 holds something
// visible or the cursor stands on it, rows 1 to 24 otherwise; a terminal of
// 25 rows or more always shows them all from row 1.
TEST(TerminalView, FirstRowShownFollowsRow25AndTheCursor) {
  using namespace std::string_view_literals;
  const struct {
    const char* what;
    TerminalSize size;
    std::string_view row_25;  // written on row 25 from column 1 ...
    int foreground;           // ... in these colours
    int background;
    int cursor_row;  // then the cursor, shown (1) or hidden (0)
    int cursor_shown;
    int first_row;
  } cases[] = {
      {"blank row 25", {24, 80}, "", white, black, 10, 0, 1},
      {"text on row 25", {24, 80}, "    x", white, black, 10, 0, 2},
      {"a blank in red on row 25", {24, 80}, " ", white, red, 10, 0, 2},
      {"blanks of another foreground on row 25", {24, 80}, "   ", yellow, black, 10, 0, 1},
      {"codes 0 and 255 show as blanks", {24, 80}, "\0\xFF"sv, white, black, 10, 0, 1},
      {"hidden cursor on row 25", {24, 80}, "", white, black, 25, 0, 2},
      {"shown cursor on row 25", {24, 80}, "", white, black, 25, 1, 2},
      {"shown cursor on row 1 with text on row 25", {24, 80}, "x", white, black, 1, 1, 1},
      {"hidden cursor on row 1 with text on row 25", {24, 80}, "x", white, black, 1, 0, 2},
      {"wider, 24 rows", {24, 132}, "x", white, black, 10, 0, 2},
      {"25 rows, text on row 25", {25, 80}, "x", white, black, 10, 0, 1},
      {"taller, cursor on row 25", {40, 100}, "", white, black, 25, 1, 1},
  };
  for (const auto& c : cases) {
    TextScreen screen = working_screen();
    screen.set_colours(c.foreground, c.background);
    screen.move_cursor(25, 1, 0);
    screen.write_text(c.row_25);
    screen.move_cursor(c.cursor_row, 1, c.cursor_shown);
    EXPECT_EQ(view_first_row(screen, c.size, screen.cursor_visible()), c.first_row) << c.what;
  }
  // At the program's end the cursor is shown wherever it is.
  TextScreen screen = working_screen();
  screen.move_cursor(25, 1, 0);
  screen.write_text("x");
  screen.move_cursor(1, 1, 0);
  EXPECT_EQ(view_first_row(screen, {24, 80}, true), 1);
}

TEST(TerminalView, NoticeLinesFitTheTerminal) {
  const TerminalSize sizes[] = {{20, 60}, {30, 79}, {10, 50}, {22, 70}, {23, 80},
                                {3, 20},  {2, 12},  {1, 8},   {1, 3},   {24, 1}};
  for (const TerminalSize size : sizes) {
    const std::vector<std::string> lines = size_notice_lines(size);
    const std::string found = std::to_string(size.columns) + " x " + std::to_string(size.rows);
    ASSERT_FALSE(lines.empty()) << found;
    EXPECT_LE(static_cast<int>(lines.size()), size.rows) << found;
    std::string all;
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), size.columns) << found << ": " << line;
      all += line + '\n';
      joined += line;
    }
    // Wide enough for a sentence: the size it needs and the size it has,
    // each whole on one line.
    if (size.columns >= 20 && size.rows >= 2) {
      EXPECT_NE(all.find("80 x 24"), std::string::npos) << all;
      EXPECT_NE(all.find(found), std::string::npos) << all;
    } else {
      // The size it needs in its short form, or as much of it as fits.
      const std::string needed = "80x24";
      EXPECT_TRUE(joined.find(needed) != std::string::npos ||
                  needed.compare(0, joined.size(), joined) == 0)
          << all;
    }
  }
}

TEST(TerminalPresenter, TrueColourSendsThePcPalette) {
  TerminalPresenter presenter(true);
  TextScreen screen = working_screen();
  (void)presenter.render(screen, {});
  screen.set_colours(brown, blue);
  screen.move_cursor(1, 1, 0);
  screen.write_text("b");
  // Brown is AA5500, blue 0000AA.
  EXPECT_EQ(presenter.render(screen, {}), "\x1b[1;1H\x1b[38;2;170;85;0;48;2;0;0;170mb");
}

}  // namespace
}  // namespace tally
