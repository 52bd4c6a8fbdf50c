// The IBM PC keyboard's facts as the programs see them: the scan codes that
// follow code 0 in the key text of a key without a character code, the
// control codes of the keys that have one, and the key texts by name.
#pragma once

#include <optional>
#include <string_view>

#include "base/text.h"

namespace tally {

enum ScanCode : int {
  scan_ctrl_2 = 3,  // Ctrl+2 (and Ctrl+@): the key that types NUL
  scan_back_tab = 15,
  // Alt with a letter or a key of the number row: each row's codes run on
  // from its first key (Alt+Q is 16, Alt+A 30, Alt+Z 44, Alt+1 120).
  scan_alt_q = 16,
  scan_alt_o = 24,
  scan_alt_p = 25,
  scan_alt_a = 30,
  scan_alt_l = 38,
  scan_alt_z = 44,
  scan_alt_m = 50,
  scan_alt_1 = 120,
  scan_alt_9 = 128,
  scan_alt_0 = 129,
  scan_alt_minus = 130,
  scan_alt_equals = 131,

  scan_f1 = 59, scan_f2, scan_f3, scan_f4, scan_f5, scan_f6, scan_f7, scan_f8, scan_f9, scan_f10,
  scan_home = 71,
  scan_up = 72,
  scan_page_up = 73,
  scan_left = 75,
  scan_right = 77,
  scan_end = 79,
  scan_down = 80,
  scan_page_down = 81,
  scan_insert = 82,
  scan_delete = 83,
  scan_shift_f1 = 84, scan_shift_f2, scan_shift_f3, scan_shift_f4, scan_shift_f5,
  scan_shift_f6, scan_shift_f7, scan_shift_f8, scan_shift_f9, scan_shift_f10,
  scan_ctrl_f1 = 94, scan_ctrl_f2, scan_ctrl_f3, scan_ctrl_f4, scan_ctrl_f5,
  scan_ctrl_f6, scan_ctrl_f7, scan_ctrl_f8, scan_ctrl_f9, scan_ctrl_f10,
  scan_alt_f1 = 104, scan_alt_f2, scan_alt_f3, scan_alt_f4, scan_alt_f5,
  scan_alt_f6, scan_alt_f7, scan_alt_f8, scan_alt_f9, scan_alt_f10,
  scan_ctrl_print_screen = 114,
  scan_ctrl_left = 115,
  scan_ctrl_right = 116,
  scan_ctrl_end = 117,
  scan_ctrl_page_down = 118,
  scan_ctrl_home = 119,
  scan_ctrl_page_up = 132,
  scan_f11 = 133,
  scan_f12 = 134,
  scan_shift_f11 = 135,
  scan_shift_f12 = 136,
  scan_ctrl_f11 = 137,
  scan_ctrl_f12 = 138,
  scan_alt_f11 = 139,
  scan_alt_f12 = 140,
  scan_ctrl_up = 141,
  scan_ctrl_down = 145,
  scan_ctrl_insert = 146,
  scan_ctrl_delete = 147,
  scan_alt_home = 151,
  scan_alt_up = 152,
  scan_alt_page_up = 153,
  scan_alt_left = 155,
  scan_alt_right = 157,
  scan_alt_end = 159,
  scan_alt_down = 160,
  scan_alt_page_down = 161,
  scan_alt_insert = 162,
  scan_alt_delete = 163,
};

// Character codes of keys with one: what the PC gives for them. Ctrl with
// a letter is the letter's place in the alphabet.
enum KeyCode : int {
  code_ctrl_a = 1,
  code_ctrl_b = 2,
  code_ctrl_c = 3,
  code_ctrl_d = 4,
  code_ctrl_e = 5,
  code_ctrl_f = 6,
  code_ctrl_g = 7,
  code_ctrl_h = 8,
  code_ctrl_i = 9,
  code_ctrl_j = 10,
  code_ctrl_k = 11,
  code_ctrl_l = 12,
  code_ctrl_m = 13,
  code_ctrl_n = 14,
  code_ctrl_o = 15,
  code_ctrl_p = 16,
  code_ctrl_q = 17,
  code_ctrl_r = 18,
  code_ctrl_s = 19,
  code_ctrl_t = 20,
  code_ctrl_u = 21,
  code_ctrl_v = 22,
  code_ctrl_w = 23,
  code_ctrl_x = 24,
  code_ctrl_y = 25,
  code_ctrl_z = 26,
  code_bell = code_ctrl_g,
  code_backspace = code_ctrl_h,
  code_tab = code_ctrl_i,
  code_line_feed = code_ctrl_j,  // also Ctrl+Enter
  code_enter = code_ctrl_m,
  code_escape = 27,
  code_ctrl_backslash = 28,
  code_ctrl_close_bracket = 29,
  code_ctrl_6 = 30,
  code_ctrl_minus = 31,
  code_space = 32,
  code_tilde = 126,  // the last printable ASCII character
  code_delete = 127,  // the terminal's Backspace key sends it; Ctrl+Backspace on the PC
  code_last = 255,
};

// The PC's Alt code for Alt with a letter (either case), a digit, "-" or
// "=" (Alt+A is 30); nothing for any other key. Each row of the keyboard's
// codes runs on from its first key.
inline std::optional<int> alt_scan_code(char key) {
  struct KeyRow {
    std::string_view keys;
    int first_scan_code;
  };
  constexpr KeyRow rows[] = {
      {"qwertyuiop", scan_alt_q},
      {"asdfghjkl", scan_alt_a},
      {"zxcvbnm", scan_alt_z},
      {"1234567890-=", scan_alt_1},
  };
  if (key >= 'A' && key <= 'Z') key = static_cast<char>(key - 'A' + 'a');
  for (const KeyRow& row : rows) {
    const std::size_t at = row.keys.find(key);
    if (at != std::string_view::npos) return row.first_scan_code + static_cast<int>(at);
  }
  return std::nullopt;
}

// The key text of a key without a character code: code 0, then its scan code.
inline Text extended_key(int scan_code) {
  Text key(1, '\0');
  key.push_back(static_cast<char>(static_cast<unsigned char>(scan_code)));
  return key;
}

namespace key_texts_detail {
template <int scan_code>
inline constexpr char extended[2] = {'\0', static_cast<char>(static_cast<unsigned char>(scan_code))};
}  // namespace key_texts_detail

// Key texts by name, comparable with a polled key (key == up_arrow_key).
template <int scan_code>
inline constexpr std::string_view extended_key_text{key_texts_detail::extended<scan_code>, 2};

inline constexpr std::string_view up_arrow_key = extended_key_text<scan_up>;
inline constexpr std::string_view down_arrow_key = extended_key_text<scan_down>;
inline constexpr std::string_view left_arrow_key = extended_key_text<scan_left>;
inline constexpr std::string_view right_arrow_key = extended_key_text<scan_right>;
inline constexpr std::string_view home_key = extended_key_text<scan_home>;
inline constexpr std::string_view end_key = extended_key_text<scan_end>;
inline constexpr std::string_view insert_key = extended_key_text<scan_insert>;
inline constexpr std::string_view delete_key = extended_key_text<scan_delete>;
inline constexpr std::string_view page_up_key = extended_key_text<scan_page_up>;
inline constexpr std::string_view page_down_key = extended_key_text<scan_page_down>;
inline constexpr std::string_view ctrl_left_key = extended_key_text<scan_ctrl_left>;
inline constexpr std::string_view ctrl_right_key = extended_key_text<scan_ctrl_right>;
inline constexpr std::string_view back_tab_key = extended_key_text<scan_back_tab>;
inline constexpr std::string_view f1_key = extended_key_text<scan_f1>;
inline constexpr std::string_view f10_key = extended_key_text<scan_f10>;
inline constexpr std::string_view f11_key = extended_key_text<scan_f11>;
inline constexpr std::string_view f12_key = extended_key_text<scan_f12>;

}  // namespace tally
