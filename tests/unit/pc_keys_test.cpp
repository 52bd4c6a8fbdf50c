// The names of the PC's keys pinned to the numbers the PC gives: every other
// test and the code may then say scan_up or code_enter instead of 72 or 13.
#include "console/pc_keys.h"

#include <gtest/gtest.h>

#include "tests/support/pinned_numbers.h"

namespace tally {
namespace {

using e2e::expect_pinned;
using e2e::Pinned;

// Each row holds a key's name, its constant and the number written out, so changing a constant
// breaks the test. The function keys F1 to F10 form four runs of ten: 59 to 68 plain, 84 to 93
// with Shift, 94 to 103 with Ctrl and 104 to 113 with Alt. Just the ends of each run, and plain
// F5, are listed. F11 and F12 lie outside these runs, from 133 on.
TEST(PcKeys, ScanCodesAreThePcKeyboardsOwn) {
  const Pinned cases[] = {
      {"Ctrl+2", scan_ctrl_2, 3},        {"Shift+Tab", scan_back_tab, 15},
      {"Alt+Q", scan_alt_q, 16},         {"Alt+O", scan_alt_o, 24},
      {"Alt+P", scan_alt_p, 25},         {"Alt+A", scan_alt_a, 30},
      {"Alt+L", scan_alt_l, 38},         {"Alt+Z", scan_alt_z, 44},
      {"Alt+M", scan_alt_m, 50},         {"F1", scan_f1, 59},
      {"F5", scan_f5, 63},               {"F10", scan_f10, 68},
      {"Home", scan_home, 71},           {"Up", scan_up, 72},
      {"Page Up", scan_page_up, 73},     {"Left", scan_left, 75},
      {"Right", scan_right, 77},         {"End", scan_end, 79},
      {"Down", scan_down, 80},           {"Page Down", scan_page_down, 81},
      {"Insert", scan_insert, 82},       {"Delete", scan_delete, 83},
      {"Shift+F1", scan_shift_f1, 84},   {"Shift+F10", scan_shift_f10, 93},
      {"Ctrl+F1", scan_ctrl_f1, 94},     {"Ctrl+F10", scan_ctrl_f10, 103},
      {"Alt+F1", scan_alt_f1, 104},      {"Alt+F10", scan_alt_f10, 113},
      {"Ctrl+Print Screen", scan_ctrl_print_screen, 114},
      {"Ctrl+Left", scan_ctrl_left, 115}, {"Ctrl+Right", scan_ctrl_right, 116},
      {"Ctrl+End", scan_ctrl_end, 117},  {"Ctrl+Page Down", scan_ctrl_page_down, 118},
      {"Ctrl+Home", scan_ctrl_home, 119}, {"Alt+1", scan_alt_1, 120},
      {"Alt+9", scan_alt_9, 128},        {"Alt+0", scan_alt_0, 129},
      {"Alt+-", scan_alt_minus, 130},    {"Alt+=", scan_alt_equals, 131},
      {"Ctrl+Page Up", scan_ctrl_page_up, 132}, {"F11", scan_f11, 133},
      {"F12", scan_f12, 134},            {"Shift+F11", scan_shift_f11, 135},
      {"Shift+F12", scan_shift_f12, 136}, {"Ctrl+F11", scan_ctrl_f11, 137},
      {"Ctrl+F12", scan_ctrl_f12, 138},  {"Alt+F11", scan_alt_f11, 139},
      {"Alt+F12", scan_alt_f12, 140},    {"Ctrl+Up", scan_ctrl_up, 141},
      {"Ctrl+Down", scan_ctrl_down, 145}, {"Ctrl+Insert", scan_ctrl_insert, 146},
      {"Ctrl+Delete", scan_ctrl_delete, 147}, {"Alt+Home", scan_alt_home, 151},
      {"Alt+Up", scan_alt_up, 152},      {"Alt+Page Up", scan_alt_page_up, 153},
      {"Alt+Left", scan_alt_left, 155},  {"Alt+Right", scan_alt_right, 157},
      {"Alt+End", scan_alt_end, 159},    {"Alt+Down", scan_alt_down, 160},
      {"Alt+Page Down", scan_alt_page_down, 161}, {"Alt+Insert", scan_alt_insert, 162},
      {"Alt+Delete", scan_alt_delete, 163},
  };
  expect_pinned(cases);
}

// A key without a character of its own is a text of two characters: a zero, then the scan code as
// a character.
TEST(PcKeys, KeyTextsAreCodeZeroAndTheScanCode) {
  // The length 2 must be given, because a view made from the bare literal would stop at the
  // leading zero and be empty.
  EXPECT_EQ(up_arrow_key, std::string_view("\0H", 2));  // 72 is 'H'
  EXPECT_EQ(left_arrow_key, std::string_view("\0K", 2));
  // F1 is scan code 59, which is the character ';'.
  EXPECT_EQ(f1_key, std::string_view("\0;", 2));
  // This text is built from a scan code: 83 is 'S'.
  EXPECT_EQ(extended_key(scan_delete), Text("\0S", 2));
  // The operands are swapped, so a Text also compares equal from the left-hand side; 80 is 'P'.
  EXPECT_EQ(Text("\0P", 2), down_arrow_key);
}

TEST(PcKeys, CharacterCodesOfControlKeys) {
  // Ctrl with a letter gives its place in the alphabet: A is 1, U is 21 and Z is 26. The codes
  // after Escape follow the same rule of character minus 64: the backslash is 92 - 64 = 28 and the
  // closing bracket 93 - 64 = 29.
  const Pinned cases[] = {
      {"Ctrl+A", code_ctrl_a, 1},      {"Ctrl+C", code_ctrl_c, 3},
      {"Backspace", code_backspace, 8}, {"Tab", code_tab, 9},
      {"Ctrl+Enter", code_line_feed, 10}, {"Enter", code_enter, 13},
      {"Ctrl+U", code_ctrl_u, 21},     {"Ctrl+Z", code_ctrl_z, 26},
      {"Escape", code_escape, 27},     {"Ctrl+\\", code_ctrl_backslash, 28},
      {"Ctrl+]", code_ctrl_close_bracket, 29}, {"Ctrl+6", code_ctrl_6, 30},
      {"Ctrl+-", code_ctrl_minus, 31}, {"Space", code_space, 32},
      {"DEL", code_delete, 127},
  };
  expect_pinned(cases);
}

}  // namespace
}  // namespace tally
