// Numbers on tm4's screens: written at the cursor as the display text
// (moving whole to the next row when they do not fit), and read from the
// line entry as the number of its one item.
#include "tool/screen_numbers.h"

#include <gtest/gtest.h>

#include "base/stop.h"
#include "console/text_screen.h"
#include "tests/support/entry_console.h"

namespace tally {
namespace {

using e2e::entry_keys::enter;
using e2e::EntryConsole;
using e2e::Script;

// The text is 14 characters with its leading and trailing space, but columns 70 to 80 hold only
// 11. Nothing is split: row 3 stays blank from column 70, the text starts at column 1 of row 4,
// and the cursor ends at 1 + 14 = 15.
TEST(WriteNumber, WholeTextMovesToTheNextRowWhenItDoesNotFit) {
  TextScreen screen;
  screen.move_cursor(3, 70);
  write_number(screen, 12345678.0f);
  EXPECT_EQ(screen.row_text(3, 70, 80), Text(11, ' '));
  EXPECT_EQ(screen.row_text(4, 1, 14), " 1.234568E+07 ");
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 15);
}

// Starting at 67, the 14 characters end exactly in column 80. The cursor stays on row 3 with the
// wrap pending, so the move to the next row is put off until something more is written.
TEST(WriteNumber, FitsExactlyAtTheRowEnd) {
  TextScreen screen;
  screen.move_cursor(3, 67);
  write_number(screen, 12345678.0f);
  EXPECT_EQ(screen.row_text(3, 67, 80), " 1.234568E+07 ");
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_TRUE(screen.wrap_pending());
}

TEST(WriteNumber, LineAtColumn78EndsOneLine) {
  TextScreen screen;
  screen.move_cursor(5, 78);
  write_number_line(screen, 5.0f);
  EXPECT_EQ(screen.row_text(5, 78, 80), " 5 ");
  EXPECT_EQ(screen.cursor_row(), 6) << "the pending wrap is absorbed by the line end";
  EXPECT_EQ(screen.cursor_column(), 1);
}

// The minus sign takes the place of the leading space that a positive number gets, while the
// trailing space stays: seven characters, columns 10 to 16.
TEST(WriteNumber, IntegerLine) {
  TextScreen screen;
  screen.move_cursor(7, 10);
  write_integer_line(screen, -32768);
  EXPECT_EQ(screen.row_text(7, 10, 16), "-32768 ");
  EXPECT_EQ(screen.cursor_row(), 8);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// An empty entry counts as 0. Quotes make "3,5" a single item, whose number stops at the comma and
// gives 3; unquoted, 3,5 is two items, so the entry is asked again and the 8 counts. 1e39 is
// beyond a float but still fits the double returned.
TEST(ReadNumberEntry, GivesTheNumberOfTheItem) {
  const struct {
    Script keys;
    double value;
  } cases[] = {
      {{enter}, 0.0},
      {{"  42  ", enter}, 42.0},
      {{"\"3,5\"", enter}, 3.0},
      {{"\"12\"  ", enter}, 12.0},
      {{"-1.5e3", enter}, -1500.0},
      {{"1e39", enter}, 1e39},
      {{"3,5", enter, "8", enter}, 8.0},
  };
  for (const auto& test_case : cases) {
    EntryConsole entry;
    entry.screen().move_cursor(23, 30);
    entry.press(test_case.keys);
    EXPECT_EQ(read_number_entry(entry.console, "New Digit:  "), test_case.value)
        << test_case.keys.front();
  }
}

TEST(ReadNumberEntry, ANumberBeyondTheDoubleRangeIsOverflowNotARetry) {
  EntryConsole entry;
  entry.screen().move_cursor(23, 30);
  entry.press({"1E400", enter});
  try {
    (void)read_number_entry(entry.console, "New Digit:  ");
    // Reached only if the read returns normally; without it a missing stop would let the test
    // pass.
    ADD_FAILURE() << "1E400 must stop with Overflow";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::run_time_error);
    EXPECT_EQ(stop.error_number, 6);
  }
}

}  // namespace
}  // namespace tally
