#include "vt/terminal_presenter.h"
#include "console/pc_colours.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/no_bce_terminal.h"
#include "tests/support/presenter_differential.h"
#include "tests/support/vterm_screen.h"
#include "tests/support/working_screen.h"

namespace tally {
namespace {

using e2e::foreign_sequence;
using e2e::screen_difference;
using e2e::VtermScreen;

// The presenter drawing on a terminal emulator: what it sends, and what the
// terminal then shows.
// With BlankCells::written_as_spaces the terminal is one without bce, whose
// erases leave the terminal's own background.
struct PresenterOnTerminal {
  explicit PresenterOnTerminal(ColourDepth colours = ColourDepth::ansi_16,
                               BlankCells blanks = BlankCells::erased)
      : presenter(colours, blanks), erases_paint(blanks == BlankCells::erased) {}
  std::string show(const TextScreen& screen, TerminalSize size = {}) {
    if (size.rows != terminal.rows() || size.columns != terminal.columns())
      terminal.resize(size.rows, size.columns);
    const std::string out = presenter.render(screen, size);
    EXPECT_EQ(foreign_sequence(out), "");
    terminal.feed(erases_paint ? out : without_bce.filter(out));
    return out;
  }
  TerminalPresenter presenter;
  bool erases_paint;
  e2e::WithoutBackgroundErase without_bce;
  VtermScreen terminal{screen_rows, screen_columns};
};

// Control sequences in an output: the number of SGRs and of CUPs.
int count_sequences(const std::string& out, char final_byte) {
  int count = 0;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end < out.size() && out[end] == final_byte) ++count;
  }
  return count;
}

TEST(TerminalPresenter, FirstFrameClearsAndPaintsAndAnUnchangedFrameSendsNothing) {
  PresenterOnTerminal on;
  // Whatever another program left on the terminal.
  on.terminal.feed("\x1b[44;93mleft over\r\n\x1b[7m in reverse \x1b[5;70Hmore");
  TextScreen screen = working_screen();
  screen.move_cursor(4, 10, 0);
  screen.write_text("text");
  const std::string first = on.show(screen);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("\x1b[?7l"), std::string::npos) << "line wrap off";
  EXPECT_EQ(screen_difference(screen, on.terminal), "") << "every cell as the model has it";
  EXPECT_EQ(on.presenter.render(screen, {}), "");
  // Rewriting cells with what they hold is no change either.
  screen.move_cursor(2, 11, 0);
  screen.write_text(Text(10, ' '));
  EXPECT_EQ(on.presenter.render(screen, {}), "");
}

TEST(TerminalPresenter, FirstPaintErasesTheWholeScreenInTheBackgroundColour) {
  PresenterOnTerminal on;
  TextScreen screen;
  screen.set_colours(white, blue);
  screen.clear_screen();
  screen.move_cursor(12, 30, 0);
  screen.write_text("on blue");
  const std::string first = on.show(screen);
  EXPECT_EQ(screen_difference(screen, on.terminal), "");
  // Not 2,000 spaces: the erase paints the blanks, only the text is sent.
  EXPECT_LT(first.size(), 60u) << first;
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

TEST(TerminalPresenter, ABlankWhoseBackgroundStaysIsNoChange) {
  TerminalPresenter presenter;
  TextScreen screen = working_screen();
  (void)presenter.render(screen, {});
  // New foregrounds on blanks: nothing a user could see.
  screen.set_colours(yellow, black);
  screen.move_cursor(8, 1, 0);
  screen.write_text(Text(80, ' '));
  EXPECT_EQ(presenter.render(screen, {}), "");
  // A new background on them is a change.
  screen.set_colours(yellow, green);
  screen.move_cursor(8, 1, 0);
  screen.write_text(Text(80, ' '));
  EXPECT_NE(presenter.render(screen, {}), "");
}

TEST(TerminalPresenter, RunsOfBlanksAreErasedNotWritten) {
  const struct {
    const char* what;
    int first_column;
    int length;
  } runs[] = {
      {"in the middle of a row", 10, 40},
      {"to the end of the row", 30, 51},
      {"a whole row", 1, 80},
  };
  for (const auto& run : runs) {
    PresenterOnTerminal on;
    TextScreen screen = working_screen();
    screen.set_colours(light_green, black);
    for (int row = 6; row <= 9; ++row) {
      screen.move_cursor(row, 1, 0);
      screen.write_text(Text(80, '#'));
    }
    on.show(screen);
    screen.set_colours(white, cyan);
    for (int row = 6; row <= 9; ++row) {
      screen.move_cursor(row, run.first_column, 0);
      screen.write_text(Text(static_cast<std::size_t>(run.length), ' '));
    }
    const std::string out = on.show(screen);
    EXPECT_EQ(screen_difference(screen, on.terminal), "") << run.what;
    EXPECT_EQ(out.find("    "), std::string::npos) << run.what << ": spaces sent: " << out;
    EXPECT_LT(out.size(), 60u) << run.what << ": " << out;
    EXPECT_EQ(count_sequences(out, 'm'), 1) << run.what << ": one colour change";
  }
}

TEST(TerminalPresenter, OneSgrPerColourChange) {
  PresenterOnTerminal on;
  TextScreen screen = working_screen();
  on.show(screen);
  screen.set_colours(blinking + light_magenta, brown);
  screen.move_cursor(3, 3, 0);
  screen.write_text("abc");
  screen.set_colours(light_cyan, blue);
  screen.write_text("def");
  const std::string out = on.show(screen);
  EXPECT_EQ(screen_difference(screen, on.terminal), "");
  EXPECT_EQ(count_sequences(out, 'm'), 2) << out;
}

TEST(TerminalPresenter, CursorMovesAreTheCheapestWayThere) {
  struct Write {
    int row;
    int column;
    const char* text;
  };
  const struct {
    const char* what;
    std::vector<Write> writes;
    std::size_t most_bytes;  // the text and the cheapest moves, worked out by hand
  } cases[] = {
      // From (4, 13) after "xyz": three columns back cost three BS bytes.
      {"back along the row", {{4, 10, "A"}}, 1 + 3},
      // The next row's start: CR and LF, two bytes.
      {"to the next row's start", {{5, 1, "B"}}, 1 + 2},
      // Far away: an absolute move, ESC [ 20;60H (8 bytes).
      {"far away", {{20, 60, "C"}}, 1 + 8},
      // Two rows down, same column: ESC [2B (4 bytes); two LF would do only
      // where output processing is off (a line feed may return to column 1).
      {"straight down", {{6, 13, "D"}}, 1 + 4},
      // One unchanged cell between two changes, in the same colours: writing
      // it again (1 byte) beats any move over it; three back, A y C.
      {"over an unchanged cell", {{4, 10, "A"}, {4, 12, "C"}}, 3 + 3},
  };
  for (const auto& c : cases) {
    PresenterOnTerminal on;
    TextScreen screen = working_screen();
    screen.move_cursor(4, 10, 0);
    screen.write_text("xyz");
    on.show(screen);
    for (const Write& write : c.writes) {
      screen.move_cursor(write.row, write.column, 0);
      screen.write_text(write.text);
    }
    const std::string out = on.show(screen);
    EXPECT_EQ(screen_difference(screen, on.terminal), "") << c.what;
    EXPECT_LE(out.size(), c.most_bytes) << c.what << ": " << out;
  }
}

TEST(TerminalPresenter, EveryVisibleChangeAfterAnIdleFrameIsSent) {
  PresenterOnTerminal on;
  TextScreen screen = working_screen();
  screen.move_cursor(10, 10, 1);
  on.show(screen);
  ASSERT_EQ(on.presenter.render(screen, {}), "");
  const struct {
    const char* what;
    void (*change)(TextScreen&);
  } changes[] = {
      {"plain text", [](TextScreen& s) { s.write_plain("Hi"); }},
      {"plain text moves the shown cursor", [](TextScreen& s) { s.write_plain("  "); }},
      {"cursor move", [](TextScreen& s) { s.move_cursor(12, 3); }},
      {"line end", [](TextScreen& s) { s.line_end(); }},
      {"shape", [](TextScreen& s) { s.set_cursor_shape(CursorShape::half_block); }},
      {"hidden", [](TextScreen& s) { s.set_cursor_visible(false); }},
  };
  for (const auto& c : changes) {
    c.change(screen);
    EXPECT_NE(on.show(screen), "") << c.what;
    EXPECT_EQ(screen_difference(screen, on.terminal), "") << c.what;
    EXPECT_EQ(on.presenter.render(screen, {}), "") << c.what << ": then idle again";
  }
}

TEST(TerminalPresenter, ShowsTheCursorOnlyWhenTheModelDoes) {
  PresenterOnTerminal on;
  TextScreen screen = working_screen();
  on.show(screen);
  EXPECT_FALSE(on.terminal.cursor_visible());
  screen.move_cursor(23, 42, 1);
  const std::string shown = on.show(screen);
  EXPECT_NE(shown.find("\x1b[4 q"), std::string::npos) << "underline";
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
  EXPECT_TRUE(on.terminal.cursor_visible());
  EXPECT_EQ(on.terminal.cursor_row(), 23);
  EXPECT_EQ(on.terminal.cursor_column(), 42);
  EXPECT_EQ(on.presenter.render(screen, {}), "");
  screen.set_cursor_shape(CursorShape::half_block);
  EXPECT_NE(on.show(screen).find("\x1b[2 q"), std::string::npos);
  screen.set_cursor_visible(false);
  EXPECT_EQ(on.show(screen), "\x1b[?25l");
  EXPECT_FALSE(on.terminal.cursor_visible());
}

TEST(TerminalPresenter, ControlCodesInCellsNeverGoOutRaw) {
  PresenterOnTerminal on;
  TextScreen screen = working_screen();
  screen.move_cursor(1, 1, 0);
  screen.write_text("still here");
  on.show(screen);
  screen.move_cursor(5, 1, 0);
  screen.write_text(Text("\x1b[2J\x07\x0d\x0a\x00\x7f\x9b", 10));
  const std::string out = on.show(screen);
  // Raw, the ESC [2J would clear row 1, the BEL ring, CR and LF move.
  EXPECT_EQ(screen_difference(screen, on.terminal), "");
  EXPECT_EQ(on.terminal.row_text(1, 1, 10), "still here");
  EXPECT_EQ(on.terminal.bells(), 0);
  for (const char byte : out)
    EXPECT_NE(static_cast<unsigned char>(byte), 0x7f) << "raw DEL sent";
}

TEST(TerminalPresenter, SmallTerminalGetsANoticeThenAFullRepaint) {
  // One row or one column short of 80 x 24, the size the screen needs at least.
  for (const TerminalSize small : {TerminalSize{23, 80}, TerminalSize{24, 79}}) {
    PresenterOnTerminal on;
    TextScreen screen = working_screen();
    screen.move_cursor(3, 3, 0);
    screen.write_text("the screen");
    on.show(screen);
    const std::string notice = on.show(screen, small);
    const std::string found =
        std::to_string(small.columns) + " x " + std::to_string(small.rows);
    EXPECT_NE(notice.find("80 x 24"), std::string::npos) << found;
    EXPECT_NE(notice.find(found), std::string::npos) << found;
    EXPECT_TRUE(on.presenter.notice_shown()) << found;
    EXPECT_EQ(on.presenter.render(screen, small), "") << found;
    const std::string repaint = on.show(screen, {30, 100});
    // Erased in place: only the first paint may clear into the scrollback.
    EXPECT_EQ(repaint.find("\x1b[2J"), std::string::npos) << found << ": " << repaint;
    EXPECT_EQ(screen_difference(screen, on.terminal), "")
        << found << ": the notice gone, the screen back";
    EXPECT_FALSE(on.presenter.notice_shown()) << found;
  }
}

// A screen in several colours with text, as tm4's work area has it.
TextScreen coloured_screen() {
  TextScreen screen = working_screen();
  screen.set_colours(white, blue);
  screen.clear_screen();
  screen.set_colours(yellow, red);
  screen.move_cursor(1, 1, 0);
  screen.write_text(Text(80, ' '));
  screen.move_cursor(1, 30, 0);
  screen.write_text("a title");
  screen.set_colours(black, light_grey);
  screen.move_cursor(25, 1, 0);
  screen.write_text(Text(80, ' '));
  return screen;
}

bool is_erase(const std::string& out, char final_byte) { return count_sequences(out, final_byte) > 0; }

// No cell of the terminal, inside the screen or beyond it, is left in the
// terminal's own background, whether its erases paint in the pen's colour
// or not, at every size that shows the screen, and through a change, a
// resize and a change of the view on 24 rows.
TEST(TerminalPresenter, NoCellKeepsTheTerminalsOwnBackground) {
  const TerminalSize sizes[] = {{25, 80}, {40, 120}, {24, 80}, {24, 132}, {60, 80}, {25, 81}};
  for (const BlankCells blanks : {BlankCells::erased, BlankCells::written_as_spaces})
    for (const ColourDepth colours : {ColourDepth::ansi_16, ColourDepth::true_colour})
      for (const TerminalSize size : sizes) {
        const std::string what = std::string(blanks == BlankCells::erased ? "bce" : "no bce") +
                                 (colours == ColourDepth::true_colour ? ", 24-bit" : "") + ", " +
                                 std::to_string(size.columns) + " x " + std::to_string(size.rows);
        const bool true_colour = colours == ColourDepth::true_colour;
        PresenterOnTerminal on(colours, blanks);
        TextScreen screen = coloured_screen();
        // The screen shown at this size: the terminal's view of it holds no
        // cell of its own background.
        const auto expect_shown = [&](const char* moment) {
          on.show(screen, size);
          EXPECT_EQ(screen_difference(screen, on.terminal, true_colour,
                                      view_first_row(screen, size, false)),
                    "")
              << what << ": " << moment;
        };
        expect_shown("first paint");
        // Most of the screen changes: priced as a repaint too.
        screen.set_colours(white, cyan);
        for (int row = 3; row <= 22; ++row) {
          screen.move_cursor(row, 1, 0);
          screen.write_text(Text(80, ' '));
        }
        screen.move_cursor(12, 20, 0);
        screen.write_text("changed");
        expect_shown("a change of most of the screen");
        // Row 25 emptied: on 24 rows the view moves up by one.
        screen.set_colours(white, black);
        screen.move_cursor(25, 1, 0);
        screen.write_text(Text(80, ' '));
        expect_shown("row 25 emptied");
        const TerminalSize larger{size.rows + 5, size.columns + 7};
        on.show(screen, larger);
        EXPECT_EQ(screen_difference(screen, on.terminal, true_colour), "")
            << what << ": after a resize";
      }
}

// Where erases leave the terminal's own background, none is sent after the
// display's clear: blanks go out as spaces.
TEST(TerminalPresenter, WithoutBackgroundEraseBlanksAreWrittenAsSpaces) {
  PresenterOnTerminal on(ColourDepth::ansi_16, BlankCells::written_as_spaces);
  TextScreen screen = working_screen();
  on.show(screen);
  screen.set_colours(white, cyan);
  for (int row = 6; row <= 9; ++row) {
    screen.move_cursor(row, 10, 0);
    screen.write_text(Text(71, ' '));
  }
  const std::string out = on.show(screen);
  EXPECT_EQ(screen_difference(screen, on.terminal), "");
  EXPECT_FALSE(is_erase(out, 'X')) << out;
  EXPECT_FALSE(is_erase(out, 'K')) << out;
  EXPECT_FALSE(is_erase(out, 'J')) << out;
  EXPECT_NE(out.find(std::string(71, ' ')), std::string::npos) << out;
}

// The first paint clears the display as the clear command does (ED 2); no
// later paint may: VTE and tmux move the whole screen into their scrollback
// on ED 2 (and tmux on ED 0 from the top-left cell), so later full repaints
// erase the first row and then the rest from row 2.
TEST(TerminalPresenter, OnlyTheFirstPaintClearsIntoTheScrollback) {
  for (const BlankCells blanks : {BlankCells::erased, BlankCells::written_as_spaces}) {
    PresenterOnTerminal on(ColourDepth::ansi_16, blanks);
    TextScreen screen = coloured_screen();
    const std::string first = on.show(screen);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    struct Paint {
      const char* what;
      std::string out;
      bool full;  // every cell painted again
    };
    std::vector<Paint> later;
    screen.set_colours(white, green);
    screen.clear_screen();
    screen.move_cursor(5, 5, 0);
    screen.write_text("new screen");
    later.push_back({"a change of most of the screen", on.show(screen), false});
    later.push_back({"a resize", on.show(screen, {30, 90}), true});
    later.push_back({"the notice of a small terminal", on.show(screen, {10, 40}), true});
    later.push_back({"the screen back", on.show(screen, {25, 80}), true});
    // Another program had the terminal (a suspension).
    on.presenter.invalidate();
    later.push_back({"after a suspension", on.show(screen), true});
    EXPECT_EQ(screen_difference(screen, on.terminal), "");
    for (const Paint& paint : later) {
      EXPECT_EQ(paint.out.find("\x1b[2J"), std::string::npos) << paint.what << ": " << paint.out;
      EXPECT_EQ(paint.out.find("\x1b[H\x1b[J"), std::string::npos) << paint.what;
      const std::size_t erase_below = paint.out.find("\x1b[J");
      if (erase_below != std::string::npos) {
        EXPECT_EQ(erase_below, paint.out.find("\x1b[2H\x1b[J") + 4) << paint.what << ": " << paint.out;
      }
      if (paint.full) {
        EXPECT_NE(paint.out.find("\x1b[H\x1b[K\x1b[2H\x1b[J"), std::string::npos)
            << paint.what << ": " << paint.out;
      }
    }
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
  PresenterOnTerminal on(ColourDepth::true_colour);
  TextScreen screen = working_screen();
  on.show(screen);
  screen.set_colours(brown, blue);
  screen.move_cursor(1, 1, 0);
  screen.write_text("b");
  on.show(screen);
  // Brown is AA5500, blue 0000AA.
  EXPECT_EQ(on.terminal.cell(1, 1).text, "b");
  EXPECT_EQ(on.terminal.cell(1, 1).foreground, 1000 + 0xAA5500);
  EXPECT_EQ(on.terminal.cell(1, 1).background, 1000 + 0x0000AA);
  EXPECT_EQ(screen_difference(screen, on.terminal, true), "");
}

// Every SGR parameter in the output: what a terminal without colours
// would be asked for.
std::vector<std::string> sgr_parameters(const std::string& out) {
  std::vector<std::string> parameters;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end >= out.size() || out[end] != 'm') continue;
    std::string list = out.substr(at + 2, end - at - 2);
    for (std::size_t from = 0;;) {
      const std::size_t semicolon = list.find(';', from);
      parameters.push_back(list.substr(from, semicolon - from));
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
  }
  return parameters;
}

// A terminal without colours shows the screens as the PC's monochrome
// display did: a coloured background in reverse video, a bright
// foreground bold, blue on black underlined, black on black nothing; no
// colour is asked for. The menu's highlight (yellow on red) stands out from
// the items beside it (white on black) and moves with the selection.
TEST(TerminalPresenter, WithoutColoursTheMonochromeLookMarksWhatColoursDid) {
  for (const BlankCells blanks : {BlankCells::erased, BlankCells::written_as_spaces}) {
    TerminalLook look;
    look.monochrome = true;
    look.blanks = blanks;
    TerminalPresenter presenter(look);
    e2e::WithoutBackgroundErase without_bce;
    VtermScreen terminal(screen_rows, screen_columns);
    auto show = [&](const TextScreen& screen) {
      const std::string out = presenter.render(screen, {});
      for (const std::string& parameter : sgr_parameters(out))
        EXPECT_TRUE(parameter == "0" || parameter == "1" || parameter == "4" ||
                    parameter == "5" || parameter == "7")
            << "SGR " << parameter << " in " << out;
      terminal.feed(blanks == BlankCells::erased ? out : without_bce.filter(out));
    };
    TextScreen screen;
    auto write = [&](int row, int column, int foreground, int background, const char* text) {
      screen.set_colours(foreground, background);
      screen.move_cursor(row, column, 0);
      screen.write_text(text);
    };
    write(2, 1, white, black, "Plain");
    write(2, 11, yellow, red, " [A]lgebra ");
    write(2, 22, white, black, " [B]ases ");
    write(4, 1, light_grey, black, "grey");
    write(4, 11, blue, black, "under");
    write(4, 21, light_blue, black, "bright");
    write(4, 31, black, light_grey, "inverse");
    write(4, 41, black, black, "hidden");
    write(4, 51, dark_grey, black, "dim");
    write(23, 30, light_cyan, black, "12.5");
    show(screen);
    const struct {
      int row, column;
      const char* text;
      bool bold, underline, reverse;
    } cells[] = {
        {2, 1, "P", true, false, false},  {2, 11, " ", false, false, true},
        {2, 12, "[", true, false, true},  {2, 21, " ", false, false, true},
        {2, 23, "[", true, false, false}, {4, 1, "g", false, false, false},
        {4, 11, "u", false, true, false}, {4, 21, "b", true, true, false},
        {4, 31, "i", false, false, true}, {4, 41, " ", false, false, false},
        {4, 51, " ", false, false, false}, {23, 30, "1", true, false, false},
    };
    for (const auto& c : cells) {
      const e2e::ScreenCell cell = terminal.cell(c.row, c.column);
      const std::string where = "row " + std::to_string(c.row) + " column " +
                                std::to_string(c.column) +
                                (blanks == BlankCells::erased ? "" : " without bce");
      EXPECT_EQ(cell.text.empty() ? " " : cell.text, c.text) << where;
      if (c.text != std::string(" ")) {
        EXPECT_EQ(cell.bold, c.bold) << where;
        EXPECT_EQ(cell.underline, c.underline) << where;
      }
      EXPECT_EQ(cell.reverse, c.reverse) << where;
    }
    // The highlight moves to the next item.
    write(2, 11, white, black, " [A]lgebra ");
    write(2, 22, yellow, red, " [B]ases ");
    show(screen);
    for (int column = 11; column <= 21; ++column)
      EXPECT_FALSE(terminal.cell(2, column).reverse) << "column " << column;
    for (int column = 22; column <= 30; ++column)
      EXPECT_TRUE(terminal.cell(2, column).reverse) << "column " << column;
    EXPECT_TRUE(terminal.cell(2, 23).bold);
    EXPECT_TRUE(terminal.cell(2, 12).bold);
  }
}

// In a locale whose codeset is not UTF-8, the frames are drawn with the
// terminal's line-drawing set and accented letters in the codeset; no byte
// from 0x80 to 0x9F goes out (0x90, the third byte of ┐ in UTF-8, starts a
// DCS that swallows what follows), and between frames the set is off.
TEST(TerminalPresenter, OutsideUtf8FramesUseTheLineDrawingSet) {
  TerminalLook look;
  look.glyphs = CellGlyphs::for_codeset(
      [](char32_t code_point) {
        return code_point < 0x100 ? std::string(1, static_cast<char>(code_point)) : std::string();
      },
      "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B");
  TerminalPresenter presenter(look);
  VtermScreen terminal(screen_rows, screen_columns);
  TextScreen screen;
  screen.set_colours(white, black);
  auto frame = [&](int top, int left, int width) {
    screen.move_cursor(top, left, 0);
    screen.write_text(Text(1, '\xDA') + Text(static_cast<std::size_t>(width), '\xC4') + Text(1, '\xBF'));
    screen.move_cursor(top + 1, left, 0);
    screen.write_text(Text(1, '\xB3') + Text("Caf") + Text(1, '\x82') +
                      Text(static_cast<std::size_t>(width - 4), ' ') + Text(1, '\xB3'));
    screen.move_cursor(top + 2, left, 0);
    screen.write_text(Text(1, '\xC0') + Text(static_cast<std::size_t>(width), '\xC4') + Text(1, '\xD9'));
  };
  frame(5, 10, 20);
  // Every code somewhere on the screen.
  for (int code = 0; code < 256; ++code) {
    screen.move_cursor(12 + code / 64, 1 + code % 64, 0);
    screen.write_text(Text(1, static_cast<char>(code)));
  }
  std::string all = presenter.render(screen, {});
  terminal.feed(all);
  std::string top = "┌";
  for (int column = 1; column <= 20; ++column) top += "─";
  EXPECT_EQ(terminal.row_text(5, 10, 31), top + "┐");
  EXPECT_EQ(terminal.row_text(6, 10, 10), "│");
  EXPECT_EQ(terminal.row_text(7, 10, 10), "└");
  EXPECT_EQ(terminal.row_text(7, 31, 31), "┘");
  EXPECT_NE(all.find("Caf\xE9"), std::string::npos) << "é in Latin-1";
  // The frame moves: the diff switches the set on and off as it goes.
  screen.clear_screen();
  frame(8, 30, 10);
  const std::string next = presenter.render(screen, {});
  terminal.feed(next);
  all += next;
  EXPECT_EQ(terminal.row_text(8, 30, 30), "┌");
  EXPECT_EQ(terminal.row_text(9, 30, 30), "│");
  EXPECT_EQ(terminal.row_text(10, 41, 41), "┘");
  EXPECT_EQ(terminal.row_text(5, 10, 31), std::string(22, ' '));
  for (const char byte : all) {
    const auto value = static_cast<unsigned char>(byte);
    ASSERT_FALSE(value >= 0x80 && value <= 0x9F) << "byte " << int{value};
  }
  EXPECT_GT(all.rfind("\x1b(B"), all.rfind("\x1b(0")) << "the set left on after the first frame";
  EXPECT_GT(next.rfind("\x1b(B"), next.rfind("\x1b(0")) << "the set left on after the second";
}

}  // namespace
}  // namespace tally
