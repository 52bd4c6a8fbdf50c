// tm4 on terminals of other sizes than 80 x 25: on 80 x 24 the same session
// as on 80 x 25, with row 25 brought into view while it is in use; below
// that a notice, and keys that wait for the screen to be seen.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// The first difference between what the 24-row terminal shows and rows
// first_row to first_row + 23 of the 25-row one (characters, colours, the
// cursor), or nothing.
std::string difference(const PtyTerminal& short_terminal, const PtyTerminal& full,
                       int first_row) {
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell seen = short_terminal.cell(row, column);
      const ScreenCell expected = full.cell(row + first_row - 1, column);
      // An erased cell and a written space look the same, whatever their
      // foreground.
      const auto shown = [](const ScreenCell& cell) {
        return cell.text.empty() ? std::string(" ") : cell.text;
      };
      const bool blank = shown(expected) == " ";
      if (shown(seen) != shown(expected) || seen.background != expected.background ||
          (!blank && seen.foreground != expected.foreground))
        return "row " + std::to_string(row) + " column " + std::to_string(column) + " (" +
               shown(seen) + " " + std::to_string(seen.foreground) + "/" +
               std::to_string(seen.background) + " for " + shown(expected) + " " +
               std::to_string(expected.foreground) + "/" + std::to_string(expected.background) +
               "): \"" +
               short_terminal.row_text(row) + "\" for \"" +
               full.row_text(row + first_row - 1) + "\"";
    }
  }
  if (short_terminal.cursor_visible() != full.cursor_visible()) return "cursor visibility";
  if (full.cursor_visible() &&
      (short_terminal.cursor_row() != full.cursor_row() - first_row + 1 ||
       short_terminal.cursor_column() != full.cursor_column()))
    return "cursor at " + std::to_string(short_terminal.cursor_row()) + "," +
           std::to_string(short_terminal.cursor_column());
  return "";
}

// The same keys typed into tm4 on 80 x 25 and on 80 x 24.
struct SideBySide : ::testing::Test {
  PtyTerminal full{25, 80};
  PtyTerminal short_terminal{24, 80};
  termios before{};

  void SetUp() override {
    before = short_terminal.settings();
    full.spawn(TM4_PATH);
    short_terminal.spawn(TM4_PATH);
  }
  // Waits until the keys have acted on the 25-row terminal (the text shows at
  // the place), then until the 24-row one shows the same from first_row on.
  void step(const std::string& keys, int row, int column, const std::string& text,
            int first_row) {
    full.type(keys);
    short_terminal.type(keys);
    ASSERT_TRUE(full.wait_for_text(row, column, text)) << keys << ": " << full.row_text(row);
    full.settle();
    short_terminal.wait_until([&] { return difference(short_terminal, full, first_row).empty(); });
    short_terminal.settle();
    EXPECT_EQ(difference(short_terminal, full, first_row), "") << "after " << keys;
  }
  // fresh_line: the cursor ends on a blank row (it does after the quit
  // prompt and the stops; after a rejected entry its row holds the entry).
  void end(const std::string& keys, int status, int first_row, bool fresh_line = true) {
    full.type(keys);
    short_terminal.type(keys);
    EXPECT_EQ(full.wait_exit(), status);
    EXPECT_EQ(short_terminal.wait_exit(), status);
    EXPECT_EQ(difference(short_terminal, full, first_row), "") << "at the end";
    EXPECT_TRUE(short_terminal.cursor_visible());
    EXPECT_EQ(short_terminal.cursor_column(), 1);
    if (fresh_line) {
      EXPECT_EQ(short_terminal.row_text(short_terminal.cursor_row()), std::string(80, ' '))
          << "the cursor on a fresh line";
    }
    EXPECT_TRUE(same_settings(short_terminal.settings(), before));
  }
};

TEST_F(SideBySide, EveryScreenOfASessionShowsRows1To24) {
  step("", 23, 28, "Press SpaceBar to begin.", 1);
  step(" ", 3, 61, " [*]      ", 1);
  step("i", 23, 30, "New Digit:  ", 1);
  step("8\r", 23, 30, " 8 ", 1);
  step("r", 7, 5, " √ 8  =", 1);
  step("a", 7, 5, "Algebra", 1);
  step("b", 7, 5, " Decimal:   8 ", 1);
  step("t", 7, 5, "Trig.", 1);
  step("q", 23, 30, " End Program (Y/N)?", 1);
  step("n", 23, 30, " 8 ", 1);
  end("qy", 0, 1);
}

TEST_F(SideBySide, AnEntryOntoRow25AndAnErrorStopShowRows2To25) {
  step("", 23, 28, "Press SpaceBar to begin.", 1);
  step(" ", 3, 61, " [*]      ", 1);
  // From column 42 of row 23: 39 digits to the end of the row, 80 on row 24,
  // 3 on row 25.
  step("i" + std::string(122, '1'), 25, 1, "111 ", 2);
  // Escape takes the whole entry back: row 25 is blank again.
  step("\x1b", 24, 1, std::string(80, ' '), 1);
  step("1E39\r", 25, 1, "Hit any key to return to system", 2);
  short_terminal.pump(400ms);  // past the pause in which keys are dropped
  end("k", 6, 2);
}

TEST_F(SideBySide, ABreakEndsWithTheCursorOnAFreshLine) {
  step("", 23, 28, "Press SpaceBar to begin.", 1);
  step(" ", 3, 61, " [*]      ", 1);
  // The stop lines end on row 24: nothing on row 25 until the last line end.
  step("i123\x03", 24, 1, "Hit any key to return to system", 1);
  short_terminal.pump(400ms);
  end(" ", 130, 2);
}

TEST_F(SideBySide, ARejectedEntryScrollsAndTheViewComesBack) {
  step("", 23, 28, "Press SpaceBar to begin.", 1);
  step(" ", 3, 61, " [*]      ", 1);
  step("i3,5\r", 25, 1, "New Digit:  ", 2);
  step("7\r", 23, 30, " 7  ", 1);
  end("qy", 0, 1, false);
}

// The notice on a terminal too small for the screen: every row it uses,
// joined, and the row after its last.
struct Notice {
  std::vector<std::string> rows;
  std::string text;  // the rows' texts joined by spaces
};

std::string trimmed(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

Notice read_notice(const PtyTerminal& terminal, int rows, int columns) {
  Notice notice;
  for (int row = 1; row <= rows; ++row) {
    const std::string text = trimmed(terminal.row_text(row, 1, columns));
    if (text.empty()) continue;
    notice.rows.push_back(text);
    notice.text += (notice.text.empty() ? "" : " ") + text;
  }
  return notice;
}

// The notice for this size is up: it names the size needed and the size
// found, each whole on one row, and ends with its full stop (not cut at the
// right edge).
::testing::AssertionResult notice_for(const PtyTerminal& terminal, int rows, int columns) {
  const Notice notice = read_notice(terminal, rows, columns);
  const std::string found = std::to_string(columns) + " x " + std::to_string(rows);
  bool needed_whole = false;
  bool found_whole = false;
  for (const std::string& row : notice.rows) {
    needed_whole = needed_whole || row.find("80 x 24") != std::string::npos;
    found_whole = found_whole || row.find(found) != std::string::npos;
  }
  if (needed_whole && found_whole && !notice.text.empty() && notice.text.back() == '.')
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no whole notice for " << found << ": " << notice.text;
}

TEST(Tm4OnASmallTerminal, TheNoticeFollowsEveryResizeAndKeysWaitForTheScreen) {
  const struct {
    int rows;
    int columns;
    const char* keys_before;  // typed on 80 x 25 before the terminal shrinks
    const char* keys_held;    // typed while the notice is up
    const char* keys_after;   // typed once the screen is back
  } cases[] = {
      {20, 60, " ", "qy", ""},
      {30, 79, "", " q", "y"},
  };
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    const bool starts_small = std::string(c.keys_before).empty();
    PtyTerminal terminal(starts_small ? c.rows : 25, starts_small ? c.columns : 80);
    terminal.spawn(TM4_PATH);
    if (!starts_small) {
      ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin.")) << size;
      terminal.type(c.keys_before);
      ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      ")) << size;
      terminal.settle();
      terminal.resize(c.rows, c.columns);
    }
    EXPECT_TRUE(terminal.wait_until([&] { return bool(notice_for(terminal, c.rows, c.columns)); }))
        << notice_for(terminal, c.rows, c.columns);
    terminal.type(c.keys_held);
    EXPECT_FALSE(terminal.wait_exit(500ms).has_value()) << size << ": keys acted unseen";
    EXPECT_TRUE(notice_for(terminal, c.rows, c.columns)) << size;
    for (const auto& [rows, columns] : {std::pair{10, 50}, std::pair{22, 70}}) {
      terminal.resize(rows, columns);
      EXPECT_TRUE(terminal.wait_until([&] { return bool(notice_for(terminal, rows, columns)); }))
          << size << " then " << notice_for(terminal, rows, columns);
      EXPECT_EQ(read_notice(terminal, rows, columns).text.find(size), std::string::npos)
          << "the notice for " << size << " stays";
    }
    EXPECT_FALSE(terminal.wait_exit(200ms).has_value()) << size;

    // Big enough: the whole screen, then the held keys act: the menu, the
    // quit prompt.
    terminal.resize(25, 80);
    EXPECT_TRUE(terminal.wait_for_text(23, 30, " End Program (Y/N)?")) << size;
    terminal.type(c.keys_after);
    EXPECT_EQ(terminal.wait_exit(), 0) << size;
    EXPECT_EQ(terminal.row_text(1, 32, 47), "Tallymancer 4.00") << size;
    EXPECT_EQ(terminal.row_text(2, 11, 70),
              " [A]lgebra [B]ases   [I]nput   [R]oots   [T]rig.   [Q]uit   ")
        << size;
    EXPECT_EQ(terminal.row_text(3, 11, 70).substr(0, 10), " [*]      ") << size;
    EXPECT_EQ(terminal.row_text(5, 1, 1), "┌") << size;
    EXPECT_EQ(terminal.row_text(12, 80, 80), "│") << size;
    EXPECT_EQ(terminal.row_text(20, 80, 80), "┘") << size;
    EXPECT_EQ(terminal.row_text(23, 30, 48), " End Program (Y/N)?") << size;
  }
}

// The cursor's row holds nothing from the cursor on, and nothing of the
// notice is written after it.
::testing::AssertionResult on_a_fresh_line(const PtyTerminal& terminal, int rows, int columns) {
  const int row = terminal.cursor_row();
  const std::string rest = terminal.row_text(row, terminal.cursor_column(), columns);
  for (int below = row + 1; below <= rows; ++below)
    if (!trimmed(terminal.row_text(below, 1, columns)).empty())
      return ::testing::AssertionFailure() << "text below the cursor on row " << below;
  if (terminal.cursor_column() == 1 && trimmed(rest).empty() && terminal.cursor_visible())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "cursor at " << row << "," << terminal.cursor_column() << " before \"" << rest << "\"";
}

TEST(Tm4OnASmallTerminal, EndingWhileTheNoticeIsUpLeavesTheTerminalClean) {
  {
    PtyTerminal terminal(20, 60);
    const termios before = terminal.settings();
    terminal.spawn(TM4_PATH);
    ASSERT_TRUE(terminal.wait_until([&] { return bool(notice_for(terminal, 20, 60)); }));
    ::kill(terminal.child_pid(), SIGTERM);
    EXPECT_EQ(terminal.wait_exit(), 128 + SIGTERM);
    EXPECT_TRUE(same_settings(terminal.settings(), before));
    EXPECT_TRUE(on_a_fresh_line(terminal, 20, 60)) << "after a signal";
  }
  {
    // Keys from a pipe are not held: the entry stops with an error and the
    // program ends at once, with the notice still up.
    PtyTerminal terminal(20, 60);
    SpawnOptions options;
    options.stdin_from_terminal = false;
    options.stdin_bytes = " i1e39\r";
    terminal.spawn(TM4_PATH, options);
    EXPECT_EQ(terminal.wait_exit(), 6);
    EXPECT_TRUE(notice_for(terminal, 20, 60));
    EXPECT_TRUE(on_a_fresh_line(terminal, 20, 60)) << "after an error stop";
  }
}

}  // namespace
}  // namespace tally::e2e
