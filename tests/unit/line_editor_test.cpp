/*
 * Drives the line editor with scripted keys on an in-memory screen and checks the line, the
 * cursor, the insert mode, the bells and the echoed cells. Many tests press keys and run the
 * editor until the script is used up; the editor keeps its line between such runs, so a test can
 * go on from there. Keys typed ahead are collected before they go into the line, so it matters
 * which keys are pressed together. The later tests go through read_entry_line, which writes a
 * prompt, runs an editor, applies the one-item rule and asks again when the line is rejected.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/stop.h"
#include "console/console.h"
#include "tests/support/memory_device.h"
#include "console/pc_colours.h"
#include "console/program_end.h"
#include "tests/support/entry_console.h"
#include "tool/screen_numbers.h"

namespace tally {
namespace {

// Keys by name as key texts (console/pc_keys.h has some as views).
using e2e::entry_keys::enter;
using e2e::entry_keys::backspace;
using e2e::entry_keys::tab;
using e2e::entry_keys::escape;
using e2e::entry_keys::ctrl_c;
using e2e::entry_keys::left;
using e2e::entry_keys::right;
using e2e::entry_keys::home;
using e2e::entry_keys::end;
using e2e::entry_keys::insert;
using e2e::entry_keys::delete_key;
using e2e::entry_keys::ctrl_left;
using e2e::entry_keys::ctrl_right;
using e2e::entry_keys::ctrl_end;
using e2e::entry_keys::ctrl;
using e2e::EntryConsole;
using e2e::Script;

// Each case starts from an empty line at column 1 of row 10 and gives the state after the last
// key. The cursor index counts from 0 and may equal the length: after 123 it is 3, behind the last
// character. Typing starts in overwrite mode, so 123, Left, Left, 9 replaces the 2 and gives 193.
TEST(LineEditorKeys, EachSequenceGivesItsLineCursorAndMode) {
  const struct {
    const char* name;
    Script keys;
    Text line;
    int cursor_index;
    bool insert_mode;
  } cases[] = {
      {"typing appends", {"123"}, "123", 3, false},
      {"overwrite replaces the 2", {"123", left, left, "9"}, "193", 2, false},
      {"insert puts 9 before the 2", {"123", left, left, insert, "9"}, "1923", 2, true},
      {"Ctrl+R toggles like Insert", {"123", left, left, ctrl('R'), "9"}, "1923", 2, true},
      {"Insert twice is overwrite", {"12", home, insert, insert, "9"}, "92", 1, false},
      {"Backspace deletes left of the cursor", {"123", left, backspace}, "13", 1, false},
      {"Backspace at index 0 deletes the first", {"123", home, backspace}, "23", 0, false},
      {"Backspace on an empty line", {backspace}, "", 0, false},
      {"Ctrl+H is Backspace", {"123", ctrl('H')}, "12", 2, false},
      {"Delete at the cursor", {"123", home, delete_key}, "23", 0, false},
      {"Delete at the end does nothing", {"123", delete_key}, "123", 3, false},
      {"Left at index 0 stays", {"1", left, left}, "1", 0, false},
      {"Ctrl+] is Left", {"12", char_text(29)}, "12", 1, false},
      {"Right inside the line moves", {"123", home, right}, "123", 1, false},
      {"Right at the end types a space", {"12", right}, "12 ", 3, false},
      {"Ctrl+Backslash is Right", {"12", char_text(28)}, "12 ", 3, false},
      {"Home", {"123", home}, "123", 0, false},
      {"Ctrl+K is Home", {"123", ctrl('K')}, "123", 0, false},
      {"End", {"123", home, end}, "123", 3, false},
      {"Ctrl+N is End", {"123", home, ctrl('N')}, "123", 3, false},
      {"Ctrl+Left from the end onto the 3", {"12 + 34", ctrl_left}, "12 + 34", 5, false},
      {"Ctrl+B is word left", {"12 + 34", ctrl('B')}, "12 + 34", 5, false},
      {"word left twice reaches 0", {"12 + 34", ctrl_left, ctrl_left}, "12 + 34", 0, false},
      {"word left at 0 stays", {"12 + 34", home, ctrl_left}, "12 + 34", 0, false},
      {"Ctrl+Right from the start onto the 3", {"12 + 34", home, ctrl_right}, "12 + 34", 5, false},
      {"Ctrl+F is word right", {"12 + 34", home, ctrl('F')}, "12 + 34", 5, false},
      {"word right from the last word to the end",
       {"12 + 34", home, ctrl_right, ctrl_right}, "12 + 34", 7, false},
      {"Ctrl+End deletes to the end", {"12345", left, left, left, ctrl_end}, "12", 2, false},
      {"Ctrl+E is Ctrl+End", {"12345", home, ctrl('E')}, "", 0, false},
      {"Escape deletes the line", {"123", left, escape}, "", 0, false},
      {"Ctrl+U is Escape", {"123", ctrl('U')}, "", 0, false},
      {"Tab at index 3 types 5 spaces", {"abc", tab}, "abc     ", 8, false},
      {"Tab at index 0 types 8", {tab}, "        ", 8, false},
      {"Ctrl+I is Tab", {"1", ctrl('I')}, "1       ", 8, false},
      {"Tab in overwrite replaces", {"123456789", home, tab}, "        9", 8, false},
      {"Tab in insert inserts", {"123", home, insert, tab}, "        123", 8, true},
      {"Ctrl characters are typed as codes",
       {ctrl('A'), ctrl('D'), ctrl('O'), ctrl('Q'), ctrl('S'), ctrl('V'), ctrl('Z'), "\x7f"},
       "\x01\x04\x0f\x11\x13\x16\x1a\x7f", 8, false},
      {"characters 128 to 255 are typed", {"\x80\xfb\xff"}, "\x80\xfb\xff", 3, false},
      {"F1, F10, F11, F12 do nothing", {"1", extended_key(scan_f1), extended_key(scan_f10), extended_key(scan_f11),
                                        extended_key(scan_f12)}, "1", 1, false},
      {"unknown extended keys are ignored", {"1", extended_key(1), extended_key(200)}, "1", 1, false},
      // Which keys end insert mode and which do not.
      {"Left ends insert mode", {"12", insert, left}, "12", 1, false},
      {"Right ends insert mode", {"12", home, insert, right}, "12", 1, false},
      {"Home ends insert mode", {"12", insert, home}, "12", 0, false},
      {"End ends insert mode", {"12", home, insert, end}, "12", 2, false},
      {"word moves end insert mode", {"12", insert, ctrl_left}, "12", 0, false},
      {"Ctrl+End ends insert mode", {"12", home, insert, ctrl_end}, "", 0, false},
      {"Escape ends insert mode", {"12", insert, escape}, "", 0, false},
      {"Ctrl+J does nothing but end insert mode", {"12", insert, "\n"}, "12", 2, false},
      {"Ctrl+T does nothing", {"12", insert, ctrl('T')}, "12", 2, true},
      {"typing, Backspace, Delete and Tab keep insert mode",
       {"123", home, insert, "9", backspace, delete_key, tab}, "        23", 8, true},
  };
  for (const auto& test_case : cases) {
    EntryConsole entry;
    entry.screen().move_cursor(10, 1);
    LineEditor editor(entry.console);
    entry.press(test_case.keys);
    entry.edit_until_keys_run_out(editor);
    EXPECT_EQ(editor.text(), test_case.line) << test_case.name;
    EXPECT_EQ(editor.cursor_index(), test_case.cursor_index) << test_case.name;
    EXPECT_EQ(editor.insert_mode(), test_case.insert_mode) << test_case.name;
    // The echo: the line from column 1 of row 10, blanks behind it, and the
    // screen cursor on the cell of the cursor index.
    const int length = static_cast<int>(test_case.line.size());
    // Twenty columns are enough for the longest line here, the 11 characters that Tab in insert
    // mode makes of 123. The blanks behind the line would show a character left over after a
    // deletion.
    EXPECT_EQ(entry.screen().row_text(10, 1, 20),
              test_case.line + std::string(static_cast<std::size_t>(20 - length), ' '))
        << test_case.name;
    EXPECT_EQ(entry.screen().cursor_row(), 10) << test_case.name;
    // No line here wraps, so the index maps straight to a column: index 5 in 12 + 34 is column 6.
    EXPECT_EQ(entry.screen().cursor_column(), 1 + test_case.cursor_index) << test_case.name;
    EXPECT_EQ(entry.device.bells(), 0) << test_case.name;
  }
}

// A key with no meaning for the line either rings once or is passed over; in both cases the line,
// the cursor and the echo stay as they were.
TEST(LineEditorKeys, BellKeysRingAndChangeNothingIgnoredKeysAreSilent) {
  const struct {
    const char* name;
    Text key;
    int bells;
  } cases[] = {
      {"Ctrl+G", ctrl('G'), 1},
      {"Ctrl+L", ctrl('L'), 1},
      {"Ctrl+6", char_text(30), 1},
      {"Ctrl+minus", char_text(31), 1},
      {"Ctrl+2", extended_key(scan_ctrl_2), 1},
      {"Up", extended_key(scan_up), 1},
      {"Down", extended_key(scan_down), 1},
      {"Page Up", extended_key(scan_page_up), 1},
      {"Page Down", extended_key(scan_page_down), 1},
      {"Ctrl+Home", extended_key(scan_ctrl_home), 1},
      {"Ctrl+Page Down", extended_key(scan_ctrl_page_down), 1},
      {"Ctrl+Page Up", extended_key(scan_ctrl_page_up), 1},
      {"Shift+Tab", extended_key(scan_back_tab), 1},
      {"Ctrl+Print Screen", extended_key(scan_ctrl_print_screen), 1},
      {"Shift+F1", extended_key(scan_shift_f1), 1},
      {"Alt+F10", extended_key(scan_alt_f10), 1},
      {"Shift+F11", extended_key(scan_shift_f11), 1},
      {"Alt+F12", extended_key(scan_alt_f12), 1},
      {"Alt+Q", extended_key(scan_alt_q), 1},
      {"Alt+P", extended_key(scan_alt_p), 1},
      {"Alt+A", extended_key(scan_alt_a), 1},
      {"Alt+L", extended_key(scan_alt_l), 1},
      {"Alt+Z", extended_key(scan_alt_z), 1},
      {"Alt+M", extended_key(scan_alt_m), 1},
      {"Alt+1", extended_key(scan_alt_1), 1},
      {"Alt+=", extended_key(scan_alt_equals), 1},
      {"F1", extended_key(scan_f1), 0},
      {"F12", extended_key(scan_f12), 0},
      {"Ctrl+T", ctrl('T'), 0},
      {"an unknown extended code", extended_key(78), 0},
  };
  for (const auto& test_case : cases) {
    EntryConsole entry;
    entry.screen().move_cursor(10, 1);
    LineEditor editor(entry.console);
    // Left puts the cursor between the 1 and the 2, where a character typed, deleted or moved over
    // by mistake would change the text or the index.
    entry.press({"12", left, test_case.key});
    entry.edit_until_keys_run_out(editor);
    EXPECT_EQ(entry.device.bells(), test_case.bells) << test_case.name;
    EXPECT_EQ(editor.text(), "12") << test_case.name;
    EXPECT_EQ(editor.cursor_index(), 1) << test_case.name;
    EXPECT_EQ(entry.screen().row_text(10, 1, 3), "12 ") << test_case.name;
  }
}

TEST(LineEditorKeys, EnterAcceptsTheWholeLineWhereverTheCursorIs) {
  EntryConsole entry;
  entry.screen().move_cursor(10, 1);
  LineEditor editor(entry.console);
  // Home leaves the cursor on the 1, so Enter has to take the characters behind the cursor as
  // well.
  entry.press({"123", home, insert, enter});
  EXPECT_EQ(editor.run(), "123");
  EXPECT_FALSE(editor.insert_mode()) << "Enter ends insert mode";
  EXPECT_EQ(editor.enter_row(), 10);
  EXPECT_EQ(entry.screen().cursor_column(), 4) << "the cursor is moved behind the line";
}

// The limit applies to the length the line would have. Overwriting inside a full line adds nothing
// and is allowed; inserting, or typing a space with Right, is refused with one bell. Tab is all or
// nothing: at index 250 it needs 6 spaces to reach the next multiple of 8, which makes 256, so
// none is typed; at 247 it needs 1 and fits.
TEST(LineEditorLimit, TheLineHoldsAtMost255Characters) {
  const std::string full(255, '7');
  const struct {
    const char* name;
    Script keys;
    Text line;
    int bells;
  } cases[] = {
      {"a character at the end of a full line", {full, "8"}, full, 1},
      {"overwrite inside a full line still replaces", {full, home, "8"}, "8" + full.substr(1), 0},
      {"insert inside a full line", {full, home, insert, "8"}, full, 1},
      {"Right at the end of a full line", {full, right}, full, 1},
      {"Tab that would pass 255 types none", {std::string(250, '7'), tab},
       std::string(250, '7'), 1},
      {"Tab that would reach 256 types none", {std::string(249, '7'), tab},
       std::string(249, '7'), 1},
      {"Tab below the limit types its group", {std::string(247, '7'), tab},
       std::string(247, '7') + " ", 0},
  };
  for (const auto& test_case : cases) {
    EntryConsole entry;
    entry.screen().move_cursor(1, 1);
    LineEditor editor(entry.console);
    // Each group on its own, so that the last key is not collected together
    // with the characters before it.
    for (const Text& key : test_case.keys) {
      // The editor keeps its text, cursor and insert mode between runs, so the groups add up to
      // one session.
      entry.press({key});
      entry.edit_until_keys_run_out(editor);
    }
    EXPECT_EQ(editor.text(), test_case.line) << test_case.name;
    EXPECT_EQ(entry.device.bells(), test_case.bells) << test_case.name;
  }
}

TEST(LineEditorCollection, KeysTypedAheadGoInTogetherUpTo16) {
  // 240 in the line, then 20 typed at once: the first 16 would make 256 and
  // are discarded with one bell; the last 4 fit.
  EntryConsole entry;
  entry.screen().move_cursor(1, 1);
  LineEditor editor(entry.console);
  entry.press({std::string(240, 'a')});
  entry.edit_until_keys_run_out(editor);
  ASSERT_EQ(editor.text().size(), 240u);
  entry.press({"0123456789ABCDEFwxyz"});
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(editor.text(), std::string(240, 'a') + "wxyz");
  EXPECT_EQ(entry.device.bells(), 1);
}

// 250 and the 10 typed at once make 260, so the group is refused before any of it goes in. The
// line stays usable: five characters pressed later bring it to exactly 255 and are accepted.
TEST(LineEditorCollection, ACollectionThatWouldPass255IsDiscardedWhole) {
  EntryConsole entry;
  entry.screen().move_cursor(1, 1);
  LineEditor editor(entry.console);
  entry.press({std::string(250, 'a')});
  entry.edit_until_keys_run_out(editor);
  entry.press({"bcdefghijk"});
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(editor.text(), std::string(250, 'a')) << "not even the five that would fit";
  EXPECT_EQ(entry.device.bells(), 1) << "one bell for the whole collection";
  entry.press({"bcdef"});
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(editor.text(), std::string(250, 'a') + "bcdef");
}

TEST(LineEditorCollection, AnEditingKeyPutsInWhatWasTypedBeforeIt) {
  EntryConsole entry;
  entry.screen().move_cursor(10, 1);
  LineEditor editor(entry.console);
  // Overwrite turns 12 into 92, End goes behind the 2, 34 makes 9234 and Backspace leaves 923.
  // Were the collected characters put in after the editing key that follows them, the 9 or the 34
  // would land in the wrong place.
  entry.press({"12", home, "9", end, "34", backspace, enter});
  EXPECT_EQ(editor.run(), "923");
  EXPECT_EQ(entry.screen().row_text(10, 1, 4), "923 ");
}

TEST(LineEditorEcho, ThePromptAtRow23Column30LeavesTheLineFromColumn42) {
  EntryConsole entry;
  entry.screen().move_cursor(24, 1);
  entry.screen().write_text("####");
  entry.screen().move_cursor(23, 30);
  entry.screen().write_text("New Digit:  ");
  LineEditor editor(entry.console);
  // The prompt takes 12 columns, 30 to 41, so 38 characters fill 42 to 79 and the cursor rests on
  // column 80 of the same row.
  entry.press({std::string(38, '5')});
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(entry.screen().row_text(23, 42, 80), std::string(38, '5') + " ");
  EXPECT_EQ(entry.screen().cell(23, 41).code, ' ') << "nothing before column 42";
  EXPECT_EQ(entry.screen().cursor_row(), 23);
  EXPECT_EQ(entry.screen().cursor_column(), 80);
  // One more character takes the cursor to the next row at once instead of leaving the wrap
  // pending, so the space under the resting cursor replaces the first # there.
  entry.press({"6"});
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(entry.screen().cell(23, 80).code, '6') << "the 39th character fills column 80";
  EXPECT_EQ(entry.screen().cursor_row(), 24);
  EXPECT_EQ(entry.screen().cursor_column(), 1);
  EXPECT_FALSE(entry.screen().wrap_pending());
  EXPECT_EQ(entry.screen().row_text(24, 1, 4), " ###")
      << "resting behind column 80 writes a space at column 1 of the next row";
  entry.press({"7"});
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(entry.screen().cell(24, 1).code, '7') << "the 40th goes on at column 1 of row 24";
  EXPECT_EQ(entry.screen().cursor_column(), 2);
}

TEST(LineEditorEcho, OnTheWindowsLastRowTheLineScrollsTheScreenUp) {
  EntryConsole entry;
  entry.screen().move_cursor(24, 1);
  entry.screen().write_text("row 24");
  entry.screen().move_cursor(25, 30);
  entry.screen().write_text("New Digit:  ");
  LineEditor editor(entry.console);
  // 39 characters from column 42 end exactly in column 80 of row 25. The window has no row below,
  // so the position behind the line exists only after a scroll.
  entry.press({std::string(39, '5')});
  entry.edit_until_keys_run_out(editor);
  // The 39th character filled column 80 of row 25; resting on the next row
  // moved every row up by one.
  EXPECT_EQ(entry.screen().row_text(23, 1, 6), "row 24");
  // The place where the editor takes the line to start must move up with the text, from row 25 to
  // row 24, or the next echo would go to the wrong row.
  EXPECT_EQ(entry.screen().row_text(24, 30, 80), "New Digit:  " + std::string(39, '5'));
  EXPECT_EQ(entry.screen().row_text(25), std::string(80, ' '));
  EXPECT_EQ(entry.screen().cursor_row(), 25);
  EXPECT_EQ(entry.screen().cursor_column(), 1);
  // The 6 is the 40th character, at column 1 of row 25. The first Left goes from column 2 onto it,
  // the second across the row edge onto the 39th.
  entry.press({"6", left, left});
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(entry.screen().cell(25, 1).code, '6');
  EXPECT_EQ(entry.screen().cursor_row(), 24) << "Left from column 1 goes to column 80 above";
  EXPECT_EQ(entry.screen().cursor_column(), 80);
}

TEST(LineEditorEcho, APromptEndingInColumn80PutsTheLineOnTheNextRow) {
  EntryConsole entry;
  entry.screen().move_cursor(10, 1);
  entry.screen().write_text(std::string(80, '#'));
  // Writing in column 80 leaves the cursor there with the wrap still to come. An editor that took
  // this column as its start would write over the last #.
  ASSERT_TRUE(entry.screen().wrap_pending());
  LineEditor editor(entry.console);
  entry.press({"5"});
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(entry.screen().row_text(10), std::string(80, '#')) << "the prompt stays whole";
  EXPECT_EQ(entry.screen().row_text(11, 1, 2), "5 ");
  EXPECT_EQ(entry.screen().cursor_row(), 11);
  EXPECT_EQ(entry.screen().cursor_column(), 2);
}

TEST(LineEditorEcho, APromptEndingInColumn80OfTheLastRowScrollsFirst) {
  EntryConsole entry;
  entry.screen().move_cursor(25, 1);
  entry.screen().write_text(std::string(80, '#'));
  LineEditor editor(entry.console);
  // No key is pressed: the scroll has to happen when the editor starts to wait, not with the first
  // character.
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(entry.screen().row_text(24), std::string(80, '#'));
  EXPECT_EQ(entry.screen().cursor_row(), 25) << "waiting on column 1 of the new last row";
  EXPECT_EQ(entry.screen().cursor_column(), 1);
  entry.press({"5", enter});
  EXPECT_EQ(editor.run(), "5");
  EXPECT_EQ(entry.screen().row_text(25, 1, 2), "5 ");
}

TEST(LineEditorEcho, ALineLongerThanTheWindowKeepsTheCursorInsideIt) {
  EntryConsole entry;
  // Two rows of 80 hold 160 characters, so a line of 200 needs three rows and its start and end
  // cannot both be in the window.
  entry.screen().set_text_window(20, 21);
  entry.screen().move_cursor(20, 1);
  LineEditor editor(entry.console);
  // The keys move and redraw across that gap: Home and End go to both ends, Ctrl+Left runs back to
  // index 0 because the line is one word, and Escape empties it before 56 is typed.
  entry.press({std::string(200, '3'), home, "4", end, backspace, ctrl_left, escape, "56", enter});
  // No "Illegal function call" from a cursor outside the window, and the
  // new line stands where the cursor is.
  EXPECT_EQ(editor.run(), "56");
  const int row = entry.screen().cursor_row();
  EXPECT_TRUE(row == 20 || row == 21) << row;
  EXPECT_EQ(entry.screen().row_text(row, 1, 3), "56 ");
  EXPECT_EQ(entry.screen().cursor_column(), 3);
}

// The row texts cover the whole of row 10 and the first 10 columns of row 11. 85 characters fill
// row 10 and 5 columns below; deleting the first pulls one x up and leaves 4, so the fifth cell
// has to be blanked.
TEST(LineEditorEcho, AShorterLineIsBlankedBehindItsEnd) {
  const struct {
    const char* name;
    Script keys;
    std::string row_10;
    std::string row_11;
  } cases[] = {
      {"Backspace inside a wrapped line", {std::string(85, 'x'), home, backspace},
       std::string(80, 'x'), std::string(4, 'x') + std::string(6, ' ')},
      {"Escape on a wrapped line", {std::string(85, 'x'), escape}, std::string(80, ' '),
       std::string(10, ' ')},
      {"Delete in the middle", {"12345", home, delete_key}, "2345" + std::string(76, ' '),
       std::string(10, ' ')},
      {"Insert moves the rest right", {"123", left, left, insert, "9"},
       "1923" + std::string(76, ' '), std::string(10, ' ')},
  };
  for (const auto& test_case : cases) {
    EntryConsole entry;
    entry.screen().move_cursor(10, 1);
    LineEditor editor(entry.console);
    entry.press(test_case.keys);
    entry.edit_until_keys_run_out(editor);
    EXPECT_EQ(entry.screen().row_text(10), test_case.row_10) << test_case.name;
    EXPECT_EQ(entry.screen().row_text(11, 1, 10), test_case.row_11) << test_case.name;
  }
}

TEST(LineEditorEcho, ControlCodesAreShownAsCharactersInTheCurrentColours) {
  EntryConsole entry;
  entry.screen().set_colours(light_cyan, red);
  entry.screen().move_cursor(10, 1);
  LineEditor editor(entry.console);
  entry.press({ctrl('A'), "\x7f", "9"});
  entry.edit_until_keys_run_out(editor);
  // The literal is split because 9 is a hex digit and would otherwise become part of the escape
  // before it.
  EXPECT_EQ(entry.screen().row_text(10, 1, 3), "\x01\x7f" "9");
  for (int column = 1; column <= 3; ++column) {
    EXPECT_EQ(entry.screen().cell(10, column).foreground, light_cyan) << column;
    EXPECT_EQ(entry.screen().cell(10, column).background, red) << column;
  }
}

// Records how the cursor looked each time the screen was shown, and whether
// it was shown while the bell rang (that is, while a key was carried out).
class CursorWatchingDevice : public MemoryDevice {
 public:
  struct Look {
    bool visible;
    CursorShape shape;
    int row;
    int column;
  };
  // Adds one entry per call after the base class has done its part, so the last entry tells what
  // was on show when the editor began to wait.
  void present(const TextScreen& shown) override {
    MemoryDevice::present(shown);
    looks.push_back({shown.cursor_visible(), shown.cursor_shape(), shown.cursor_row(),
                     shown.cursor_column()});
  }
  void bell() override {
    MemoryDevice::bell();
    // Bells are recorded only once screen is set; a test that leaves it null gets an empty list.
    if (screen != nullptr) cursor_shown_at_bell.push_back(screen->cursor_visible());
  }
  // Not owned. It has to be set after the console is built, as the console needs the device first.
  const TextScreen* screen = nullptr;
  std::vector<Look> looks;
  std::vector<bool> cursor_shown_at_bell;
};

TEST(LineEditorCursor, ShownWhileWaitingInTheShapeOfTheModeHiddenOtherwise) {
  CursorWatchingDevice device;
  Console console(device, "TM4     ");
  device.screen = &console.screen();
  console.screen().set_text_window(1, 25);
  console.screen().move_cursor(5, 10, 0);
  LineEditor editor(console);

  const struct {
    const char* name;
    Script keys;
    CursorShape shape;
    int column;
  } steps[] = {
      {"at the start", {}, CursorShape::underline, 10},
      {"after a character", {"1"}, CursorShape::underline, 11},
      {"in insert mode", {insert}, CursorShape::half_block, 11},
      {"Left ends insert mode", {left}, CursorShape::underline, 10},
  };
  // The steps share one editor, so each builds on the one before: the 1 moves the cursor from
  // column 10 to 11, Insert changes only the shape, and Left goes back to 10.
  for (const auto& step : steps) {
    for (const Text& key : step.keys) console.push_key(key);
    // The exception comes from the wait for a key that is not there, so the last look recorded is
    // that of the waiting editor. The cursor must be hidden again even on this way out.
    EXPECT_THROW(editor.run(), ScriptExhausted);
    ASSERT_FALSE(device.looks.empty());
    const CursorWatchingDevice::Look& waiting = device.looks.back();
    EXPECT_TRUE(waiting.visible) << step.name;
    EXPECT_EQ(waiting.shape, step.shape) << step.name;
    EXPECT_EQ(waiting.row, 5) << step.name;
    EXPECT_EQ(waiting.column, step.column) << step.name;
    EXPECT_FALSE(console.screen().cursor_visible()) << step.name << ": hidden again after the run";
  }

  console.push_key(ctrl('G'));
  EXPECT_THROW(editor.run(), ScriptExhausted);
  ASSERT_EQ(device.cursor_shown_at_bell.size(), 1u);
  EXPECT_FALSE(device.cursor_shown_at_bell[0]) << "hidden while a key is carried out";
}

TEST(LineEditorCursor, ABurstOfTypedKeysIsShownOnceWithoutTheCursorBetween) {
  CursorWatchingDevice device;
  Console console(device, "TM4     ");
  console.screen().set_text_window(1, 25);
  console.screen().move_cursor(5, 10, 0);
  LineEditor editor(console);
  for (const char key : std::string("123")) console.push_key(Text(1, key));
  EXPECT_THROW(editor.run(), ScriptExhausted);
  int shown = 0;
  for (const CursorWatchingDevice::Look& look : device.looks) shown += look.visible ? 1 : 0;
  EXPECT_EQ(shown, 2) << "shown at the wait before the burst and at the wait after it";
  ASSERT_FALSE(device.looks.empty());
  EXPECT_TRUE(device.looks.back().visible);
  EXPECT_EQ(device.looks.back().column, 13);
}

TEST(LineEditorCursor, TheEditorGivesTheCursorBackAsItFoundIt) {
  EntryConsole entry;
  entry.screen().move_cursor(10, 1, 1);
  // A new editor waits with an underline, so a half block after the run can only come from putting
  // the found shape back.
  entry.screen().set_cursor_shape(CursorShape::half_block);
  LineEditor editor(entry.console);
  entry.press({"1", enter});
  EXPECT_EQ(editor.run(), "1");
  EXPECT_TRUE(entry.screen().cursor_visible());
  EXPECT_EQ(entry.screen().cursor_shape(), CursorShape::half_block);
}

TEST(LineEditorBreak, CtrlCMovesBehindTheTextAndStopsWithBreakNotYetWritten) {
  EntryConsole entry(false);
  entry.screen().move_cursor(23, 30);
  entry.screen().write_text("New Digit:  ");
  // The prompt ends in column 41, so 12 stands in 42 and 43. Home takes the cursor back to 42, and
  // Ctrl+C has to move it to 44 or the stop text would cover what was typed.
  entry.press({"12", home, ctrl_c});
  try {
    (void)read_entry_line(entry.console, "");
    // Reached only when nothing was thrown; without it such a run would pass unchecked.
    ADD_FAILURE() << "Ctrl+C must end the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::break_key);
    EXPECT_EQ(entry.screen().row_text(23, 30, 50), "New Digit:  12" + std::string(7, ' '))
        << "*Break* is the stop's to write";
    EXPECT_EQ(entry.screen().cursor_row(), 23);
    EXPECT_EQ(entry.screen().cursor_column(), 44) << "behind the typed text";
    EXPECT_FALSE(entry.screen().cursor_visible());
    finish_program(entry.console, stop);
    EXPECT_EQ(entry.screen().row_text(23, 30, 50), "New Digit:  12*Break*");
  }
}

TEST(LineEditorBreak, CtrlCBehindColumn80PutsBreakOnTheNextRow) {
  EntryConsole entry(false);
  entry.screen().move_cursor(23, 30);
  entry.screen().write_text("New Digit:  ");
  // 39 characters end in column 80, so the place behind them is column 1 of row 24.
  entry.press({std::string(39, '5'), home, ctrl_c});
  try {
    (void)read_entry_line(entry.console, "");
    ADD_FAILURE() << "Ctrl+C must end the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::break_key);
    finish_program(entry.console, stop);
    EXPECT_EQ(entry.screen().row_text(23, 42, 80), std::string(39, '5'));
    EXPECT_EQ(entry.screen().row_text(24, 1, 7), "*Break*");
  }
}

// An empty item is accepted and differs from nullopt, which rejects the line. Spaces around an
// unquoted item are dropped, and a comma rejects it. A quote counts only as the first character
// behind leading blanks: then everything up to the closing quote, or to the end without one, is
// taken as it is, commas and spaces included, and only spaces may follow. Further inside an
// unquoted item it is an ordinary character, as in 1"2.
TEST(SingleItem, TheOneItemRule) {
  const struct {
    const char* line;
    std::optional<Text> item;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"42", "42"},
      {"  42  ", "42"},
      {"\t\n 7", "7"},
      {"1 2 3", "1 2 3"},
      {"3,5", std::nullopt},
      {"3,", std::nullopt},
      {",", std::nullopt},
      {"\"3,5\"", "3,5"},
      {"  \"3,5\"", "3,5"},
      {"\"12\"   ", "12"},
      {"\"12\" x", std::nullopt},
      {"\"12\"x", std::nullopt},
      {"\"12\",", std::nullopt},
      {"\"12", "12"},
      {"\"  12  \"", "  12  "},
      {"\"\"", ""},
      {"1\"2", "1\"2"},
  };
  for (const auto& test_case : cases)
    EXPECT_EQ(single_item(test_case.line), test_case.item) << "[" << test_case.line << "]";
}

TEST(ReadEntryLine, WritesThePromptAsItIsAndEndsTheLine) {
  EntryConsole entry;
  entry.screen().move_cursor(23, 30);
  entry.press({"  42  ", enter});
  // The spaces are dropped from the result only; on the screen the six typed characters stay in
  // columns 42 to 47.
  EXPECT_EQ(read_entry_line(entry.console, "New Digit:  "), "42");
  EXPECT_EQ(entry.screen().row_text(23, 30, 48), "New Digit:    42   ");
  EXPECT_EQ(entry.screen().cursor_row(), 24);
  EXPECT_EQ(entry.screen().cursor_column(), 1);
  EXPECT_FALSE(entry.screen().cursor_visible());
}

TEST(ReadEntryLine, TheLineEndStartsFromTheRowWhereEnterWasPressed) {
  EntryConsole entry;
  entry.screen().move_cursor(10, 1);
  // 90 characters fill row 10 and ten columns of row 11; Home brings the cursor back to row 10
  // before Enter. The line end then goes to row 11, onto the rest of the text.
  entry.press({std::string(90, '1'), home, enter});
  EXPECT_EQ(read_entry_line(entry.console, ""), std::string(90, '1'));
  EXPECT_EQ(entry.screen().cursor_row(), 11) << "from row 10, not from row 11 where the text ends";
  EXPECT_EQ(entry.screen().cursor_column(), 1);
}

TEST(ReadEntryLine, ACommaGivesRedoFromStartAndANewPrompt) {
  EntryConsole entry;
  entry.screen().move_cursor(23, 30);
  // The comma makes the first line no single item, so one call reads both lines and returns only
  // the second.
  entry.press({"3,5", enter, "7", enter});
  EXPECT_EQ(read_entry_line(entry.console, "New Digit:  "), "7");
  // The entry on row 23, the message on row 25 and the new prompt after a
  // scroll at column 1 of row 25; accepting that line scrolled once more.
  EXPECT_EQ(entry.screen().row_text(21, 30, 45), "New Digit:  3,5 ");
  EXPECT_EQ(entry.screen().row_text(22), std::string(80, ' '));
  EXPECT_EQ(entry.screen().row_text(23, 1, 16), "Redo from start ");
  EXPECT_EQ(entry.screen().row_text(24, 1, 14), "New Digit:  7 ");
  EXPECT_EQ(entry.screen().row_text(25), std::string(80, ' '));
  EXPECT_EQ(entry.screen().cursor_row(), 25);
  EXPECT_EQ(entry.screen().cursor_column(), 1);
}

TEST(ReadEntryLine, EachRetryStartsAFreshEditor) {
  EntryConsole entry;
  entry.screen().move_cursor(5, 1);
  // A character right behind the closing quote rejects the line. The first entry is on row 5, row
  // 6 is passed over, the message takes row 7 and the second prompt row 8.
  entry.press({"\"1\"2", insert, enter, "9", enter});
  EXPECT_EQ(read_entry_line(entry.console, "? "), "9") << "nothing of the rejected line remains";
  EXPECT_EQ(entry.screen().row_text(7, 1, 15), "Redo from start");
  EXPECT_EQ(entry.screen().row_text(8, 1, 4), "? 9 ");
}

TEST(PipedEntry, CarriageReturnIsEnterAndLineFeedDoesNothing) {
  EntryConsole entry(false);
  entry.screen().move_cursor(10, 1);
  // The line feed after the 4 adds nothing to the line, the carriage return accepts 42, and the
  // second call passes over the line feed left in front of the 7.
  entry.device.type("4\n2\r\n7\r");
  EXPECT_EQ(read_entry_line(entry.console, ""), "42");
  EXPECT_EQ(read_entry_line(entry.console, ""), "7") << "the LF of CR LF is passed over";
}

TEST(PipedEntry, InsertModeSurvivesALineFeedFromAPipe) {
  EntryConsole entry(false);
  entry.screen().move_cursor(10, 1);
  // Ctrl+R turns insert mode on; from a terminal Ctrl+J would end it.
  entry.device.type("12\x12\n9");
  LineEditor editor(entry.console);
  entry.edit_until_keys_run_out(editor);
  EXPECT_EQ(editor.text(), "129");
  // The text would be 129 in overwrite mode too, as the cursor is at the end, so only this check
  // shows that the mode is still on.
  EXPECT_TRUE(editor.insert_mode());
}

TEST(PipedEntry, TheEndOfInputBeforeEnterIsError62) {
  EntryConsole entry(false);
  entry.screen().move_cursor(10, 1);
  entry.device.type("12");
  // The input ends after the 1 and the 2, which differs from a script that merely runs out: no
  // Enter can follow, so the read stops the program.
  entry.device.end_input_after_script();
  try {
    (void)read_number_entry(entry.console, "New Digit:  ");
    ADD_FAILURE() << "the end of input must stop the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::run_time_error);
    EXPECT_EQ(stop.error_number, 62);
    // The cursor is hidden even though the editor is left by an exception.
    EXPECT_FALSE(entry.screen().cursor_visible());
  }
}

}  // namespace
}  // namespace tally
