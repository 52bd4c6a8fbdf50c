/*
 * Checks the 80-column, 25-row text screen through its public calls: a test sets a state, writes,
 * then reads back cells, rows, cursor and colours. The cursor, the text window and the current
 * colours are shared by these calls, so the order of the set-up lines matters. Column 81 is no
 * cell but the wrap-pending state, which the next write or line end resolves and a cursor move
 * drops. Tests that need row 25 start from working_screen() or widen the window first, because a
 * plain TextScreen refuses to put the cursor there.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/stop.h"
#include "console/pc_colours.h"
#include "tests/support/working_screen.h"

namespace tally {
namespace {

// Runs an operation that must stop the program with "Illegal function call".
void expect_illegal_function_call(const std::function<void()>& operation, const char* what) {
  // ADD_FAILURE does not throw, so a missing stop is recorded and the caller's later checks still
  // run. Only ProgramStop is caught here; another exception leaves the helper and fails the whole
  // test.
  try {
    operation();
    ADD_FAILURE() << what << ": no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::run_time_error) << what;
    EXPECT_EQ(stop.error_number, 5) << what;
  }
}

TEST(TextScreen, StartsGreyOnBlackWithHiddenCursorAndRow25HeldBack) {
  TextScreen screen;
  EXPECT_EQ(screen.foreground(), light_grey);
  EXPECT_EQ(screen.background(), black);
  EXPECT_EQ(screen.border(), 0);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_EQ(screen.window_first_row(), 1);
  EXPECT_EQ(screen.window_last_row(), 24);
}

TEST(TextScreen, TextEndingInColumn80DefersTheWrap) {
  TextScreen screen = working_screen();
  screen.move_cursor(20, 1);
  // 80 characters from column 1 fill row 20 exactly. The line end must use up the pending wrap: if
  // both moved the cursor, it would land on row 22 and leave a blank row.
  screen.write_text(repeat_char(80, 196));
  EXPECT_EQ(screen.cursor_row(), 20);
  EXPECT_EQ(screen.cursor_column(), 81);
  EXPECT_TRUE(screen.wrap_pending());
  screen.line_end();
  EXPECT_EQ(screen.cursor_row(), 21) << "one row down, not two";
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(TextScreen, CharacterWrittenWhileWrapPendingGoesToNextRow) {
  TextScreen screen = working_screen();
  screen.move_cursor(4, 80);
  screen.write_text("a");
  EXPECT_TRUE(screen.wrap_pending());
  // The wrap held back after column 80 happens now, before the character is stored, so "b" lands
  // in column 1 and the cursor stops at column 2.
  screen.write_text("b");
  EXPECT_EQ(screen.cell(4, 80).code, 'a');
  EXPECT_EQ(screen.cell(5, 1).code, 'b');
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(TextScreen, FitRuleMovesATextThatDoesNotFitToTheNextRow) {
  const Text thirty(30, 'x');
  struct Case {
    int start_column;
    // Where the first 'x' must land, which differs from the start column when the text moves down
    // whole.
    int expected_row, expected_first_column;
    int cursor_row, cursor_column;
  } cases[] = {
      {60, 8, 1, 8, 31},   // 21 columns left: starts on the next row
      {51, 7, 51, 7, 81},  // exactly fits: fills to column 80, wrap pending
      {1, 7, 1, 7, 31},
  };
  // Columns left are 80 - start + 1: column 60 leaves 21, too few for 30 characters, while column
  // 51 leaves exactly 30. Each case gets its own screen, so text from an earlier one cannot
  // satisfy its checks.
  for (const Case& c : cases) {
    TextScreen screen = working_screen();
    screen.move_cursor(7, c.start_column);
    screen.write_text(thirty);
    EXPECT_EQ(screen.cell(c.expected_row, c.expected_first_column).code, 'x') << c.start_column;
    EXPECT_EQ(screen.cursor_row(), c.cursor_row) << c.start_column;
    EXPECT_EQ(screen.cursor_column(), c.cursor_column) << c.start_column;
    if (c.expected_row == 8) {
      EXPECT_EQ(screen.cell(7, c.start_column).code, ' ') << "nothing left on the first row";
    }
  }
}

TEST(TextScreen, TextLongerThanARowFromColumn1WrapsWithoutAnExtraLineEnd) {
  TextScreen screen = working_screen();
  screen.move_cursor(3, 1);
  // 100 characters fit on no row, so moving down would gain nothing: 80 go on row 3 and 20 on row
  // 4, with the cursor after them in column 21.
  screen.write_text(Text(100, 'y'));
  EXPECT_EQ(screen.cell(3, 80).code, 'y');
  EXPECT_EQ(screen.cell(4, 20).code, 'y');
  EXPECT_EQ(screen.cell(4, 21).code, ' ');
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 21);
}

TEST(TextScreen, WrapPendingTextOfOneCharacterStartsOnTheNextRow) {
  TextScreen screen = working_screen();
  screen.move_cursor(2, 80);
  screen.write_text("z");
  // The pending wrap and the fit rule both ask for a new row here, but only one step down may
  // result: row 3, not row 4.
  screen.write_text("12");  // no columns left in the pending state: fit rule
  EXPECT_EQ(screen.cell(3, 1).code, '1');
  EXPECT_EQ(screen.cell(3, 2).code, '2');
}

TEST(TextScreen, LineEndOnTheLastWindowRowScrollsTheWindow) {
  TextScreen screen = working_screen();
  screen.move_cursor(1, 1);
  screen.write_text("top");
  screen.move_cursor(25, 1);
  screen.write_text("bottom");
  // Set after both texts are written, so the colours of the blank row can only come from the
  // scroll.
  screen.set_colours(yellow, red);
  screen.line_end();
  EXPECT_EQ(screen.row_text(24, 1, 6), "bottom");
  EXPECT_EQ(screen.row_text(25), Text(80, ' '));
  EXPECT_EQ(screen.cell(25, 1).foreground, yellow) << "the new row takes the current colours";
  EXPECT_EQ(screen.cell(25, 1).background, red);
  EXPECT_EQ(screen.row_text(1, 1, 3), "   ") << "row 1 scrolled away";
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(TextScreen, ScrollingStaysInsideTheWindow) {
  TextScreen screen = working_screen();
  screen.move_cursor(25, 1);
  // Written before the window shrinks to rows 5 to 10, since move_cursor refuses rows outside the
  // window.
  screen.write_text("outside");
  screen.set_text_window(5, 10);
  screen.move_cursor(5, 1);
  screen.write_text("five");
  screen.move_cursor(10, 1);
  screen.line_end();
  // "five" must be dropped at the window's edge, not pushed up into row 4.
  EXPECT_EQ(screen.row_text(4, 1, 4), "    ");
  EXPECT_EQ(screen.row_text(25, 1, 7), "outside");
  EXPECT_EQ(screen.row_text(5, 1, 4), "    ") << "the window's first row is lost";
  EXPECT_EQ(screen.cursor_row(), 10);
}

TEST(TextScreen, WriteLineOfTheEmptyTextOnlyEndsTheLine) {
  TextScreen screen = working_screen();
  screen.move_cursor(6, 9);
  screen.write_line(spaces(0));
  EXPECT_EQ(screen.cursor_row(), 7);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.row_text(6), Text(80, ' '));
}

TEST(TextScreen, WritingStampsTheCurrentColoursAndKeepsOlderCells) {
  TextScreen screen = working_screen();
  screen.set_colours(light_red, black, black);
  screen.move_cursor(3, 26, 0);
  screen.write_text("A");
  // 18 is 16 + 2: the cell holds colour 2, green, with blink set. A bright background is accepted,
  // but the cell holds its dark partner.
  screen.set_colours(18, light_red);  // blinking green on light red (shown as red)
  screen.write_text("B");
  EXPECT_EQ(screen.cell(3, 26).foreground, light_red);
  EXPECT_FALSE(screen.cell(3, 26).blink);
  EXPECT_EQ(screen.cell(3, 27).foreground, green);
  EXPECT_TRUE(screen.cell(3, 27).blink);
  EXPECT_EQ(screen.cell(3, 27).background, red);
}

TEST(TextScreen, ClearScreenFillsWithSpacesInTheCurrentColours) {
  TextScreen screen;
  screen.write_text("junk");
  screen.set_colours(white, black, black);
  screen.clear_screen();
  // The window still ends at row 24, so finding white in row 25 shows that clearing covers the
  // whole screen. ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.cell(row, column).code, ' ');
      ASSERT_EQ(screen.cell(row, column).foreground, white);
      ASSERT_EQ(screen.cell(row, column).background, black);
    }
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(TextScreen, LeftOutArgumentsKeepTheirValues) {
  TextScreen screen = working_screen();
  screen.set_colours(light_green, cyan, magenta);
  screen.set_colours(light_red, black);
  EXPECT_EQ(screen.border(), 5);
  // std::nullopt leaves out a leading argument, which cannot simply be dropped as the trailing
  // ones can.
  screen.set_colours(std::nullopt, brown);
  EXPECT_EQ(screen.foreground(), light_red);
  EXPECT_EQ(screen.background(), brown);
  screen.move_cursor(9, 9, 0);
  screen.move_cursor(11, 4);
  EXPECT_FALSE(screen.cursor_visible()) << "a hidden cursor stays hidden";
  screen.move_cursor(std::nullopt, 7);
  EXPECT_EQ(screen.cursor_row(), 11);
  EXPECT_EQ(screen.cursor_column(), 7);
  screen.move_cursor(12, 1, 1);
  EXPECT_TRUE(screen.cursor_visible());
}

TEST(TextScreen, MoveCursorEndsTheWrapPendingState) {
  TextScreen screen = working_screen();
  screen.move_cursor(3, 76);
  // Five characters from column 76 end in column 80. Were the pending state kept after the move,
  // "x" would go to the start of row 6.
  screen.write_text("hello");
  ASSERT_TRUE(screen.wrap_pending());
  screen.move_cursor(5, 10);
  EXPECT_FALSE(screen.wrap_pending());
  screen.write_text("x");
  EXPECT_EQ(screen.cell(5, 10).code, 'x');
}

TEST(TextScreen, SetTextWindowPutsTheCursorOnItsFirstRow) {
  TextScreen screen;
  // Moves away from row 1, column 1 first, so that the reset by set_text_window can be seen.
  screen.move_cursor(10, 10);
  screen.set_text_window(1, 25);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  screen.move_cursor(25, 80);  // row 25 is now part of the window
  EXPECT_EQ(screen.cursor_row(), 25);
}

TEST(TextScreen, ArgumentsOutOfRangeStopWithIllegalFunctionCall) {
  // One screen serves all the calls, so a refused call that still changed the colours or the
  // window would show in the checks at the end.
  TextScreen screen;
  expect_illegal_function_call([&] { screen.set_colours(32, black, black); }, "foreground 32");
  expect_illegal_function_call([&] { screen.set_colours(-1); }, "foreground -1");
  expect_illegal_function_call([&] { screen.set_colours(blue, 16); }, "background 16");
  expect_illegal_function_call([&] { screen.set_colours(blue, black, 16); }, "border 16");
  // Leaving out single arguments is allowed, but a call that gives none at all is refused.
  expect_illegal_function_call([&] { screen.set_colours(std::nullopt); }, "no argument");
  expect_illegal_function_call([&] { screen.move_cursor(25, 1); }, "row 25 outside 1-24");
  expect_illegal_function_call([&] { screen.move_cursor(0, 1); }, "row 0");
  expect_illegal_function_call([&] { screen.move_cursor(1, 0); }, "column 0");
  expect_illegal_function_call([&] { screen.move_cursor(1, 81); }, "column 81");
  expect_illegal_function_call([&] { screen.move_cursor(1, 1, 2); }, "visibility 2");
  expect_illegal_function_call([&] { screen.set_text_window(0, 25); }, "window from 0");
  // Both rows are valid by themselves; the stop comes from their order.
  expect_illegal_function_call([&] { screen.set_text_window(10, 9); }, "window upside down");
  expect_illegal_function_call([&] { screen.set_text_window(1, 26); }, "window to 26");
  expect_illegal_function_call([] { (void)spaces(-1); }, "spaces(-1)");
  expect_illegal_function_call([] { (void)repeat_char(-1, 65); }, "repeat_char(-1)");
  expect_illegal_function_call([] { (void)repeat_char(3, 256); }, "repeat_char code 256");
  // 32767 + 1 characters is one past the longest text; the join test below reaches exactly 32767
  // and succeeds.
  expect_illegal_function_call([] { (void)join(Text(32767, 'a'), "b"); }, "join past 32767");
  // Nothing changed by the failed calls.
  EXPECT_EQ(screen.foreground(), light_grey);
  EXPECT_EQ(screen.window_last_row(), 24);
}

TEST(Texts, SpacesRepeatJoinAndExactEquality) {
  EXPECT_EQ(spaces(0), "");
  EXPECT_EQ(spaces(3), "   ");
  EXPECT_EQ(repeat_char(0, 205), "");
  // 205 is 0xCD, so codes above 127 must come through as single bytes.
  EXPECT_EQ(repeat_char(3, 205), "\xCD\xCD\xCD");
  EXPECT_EQ(join("ab", "cd"), "abcd");
  EXPECT_EQ(join(Text(32766, 'a'), "b").size(), 32767u);
  EXPECT_NE(Text("q"), Text("Q"));
  // The length is given because the text begins with a zero byte, where a plain C string would
  // end.
  EXPECT_NE(Text("8"), Text("\0H", 2));
}

TEST(TextScreen, PlainOutputKeepsCellColoursAndScrollsTheWholeScreen) {
  TextScreen screen = working_screen();
  screen.set_colours(yellow, red);
  screen.move_cursor(24, 1);
  screen.write_text("yellow on red");
  screen.set_colours(white, black);
  screen.move_cursor(24, 1);
  // Four characters replace "yell" and leave "ow on red" standing. The current white on black must
  // not reach the cells, unlike with write_text.
  screen.write_plain("Over");
  EXPECT_EQ(screen.row_text(24, 1, 13), "Overow on red");
  EXPECT_EQ(screen.cell(24, 1).foreground, yellow) << "the cell keeps its colours";
  EXPECT_EQ(screen.cell(24, 1).background, red);
  // From row 24 this only steps down to row 25; the second call finds no row below and scrolls,
  // taking the text from row 24 to 23.
  screen.plain_line_end();
  EXPECT_EQ(screen.cursor_row(), 25);
  screen.plain_line_end();
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.row_text(23, 1, 13), "Overow on red") << "the whole screen moved up";
}

TEST(TextScreen, RevisionMovesOnlyWhenSomethingVisibleChanges) {
  TextScreen screen = working_screen();
  screen.move_cursor(2, 11, 0);
  screen.write_text(" [A]lgebra");
  // Taken after the first drawing, as the mark for both redraws. The cursor is hidden, so moving
  // it back to column 11 must not count as a change either.
  const auto drawn = screen.revision();
  screen.move_cursor(2, 11, 0);
  screen.write_text(" [A]lgebra");
  EXPECT_EQ(screen.revision(), drawn) << "the same cells again change nothing";
  // The characters stay the same from here on, so a new revision can only come from the colours.
  screen.set_colours(yellow, red);
  screen.move_cursor(2, 11, 0);
  screen.write_text(" [A]lgebra");
  EXPECT_NE(screen.revision(), drawn);
}

TEST(TextScreen, MoveCursorWithVisibilityOneShowsAnUnderline) {
  TextScreen screen = working_screen();
  // Whatever shape the cursor was last shown in (the line editor's insert
  // mode shows the lower half of the cell), visibility 1 shows an underline.
  screen.set_cursor_shape(CursorShape::half_block);
  screen.move_cursor(5, 10, 1);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_shape(), CursorShape::underline);
}

}  // namespace
}  // namespace tally
