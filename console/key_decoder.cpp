#include "console/key_decoder.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace tally {
namespace {

// The keys that terminals send as escape sequences.
enum class PcKey {
  up, down, left, right, home, end, page_up, page_down, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  back_tab,
};

// Modifier bits as xterm encodes them: parameter m = 1 + the sum of these.
enum Modifier : unsigned { shift = 1, alt = 2, ctrl = 4, meta = 8 };

struct PcKeyCodes {
  PcKey key;
  // Extended codes of the key alone and with Shift, Ctrl or Alt, as the PC
  // keyboard gives them; where the PC has no own code, the plain one.
  int plain, with_shift, with_ctrl, with_alt;
};

// clang-format off
constexpr std::array<PcKeyCodes, 23> pc_key_codes = {{
    {PcKey::up,        scan_up,        scan_up,        scan_ctrl_up,        scan_alt_up},
    {PcKey::down,      scan_down,      scan_down,      scan_ctrl_down,      scan_alt_down},
    {PcKey::left,      scan_left,      scan_left,      scan_ctrl_left,      scan_alt_left},
    {PcKey::right,     scan_right,     scan_right,     scan_ctrl_right,     scan_alt_right},
    {PcKey::home,      scan_home,      scan_home,      scan_ctrl_home,      scan_alt_home},
    {PcKey::end,       scan_end,       scan_end,       scan_ctrl_end,       scan_alt_end},
    {PcKey::page_up,   scan_page_up,   scan_page_up,   scan_ctrl_page_up,   scan_alt_page_up},
    {PcKey::page_down, scan_page_down, scan_page_down, scan_ctrl_page_down, scan_alt_page_down},
    {PcKey::insert,    scan_insert,    scan_insert,    scan_ctrl_insert,    scan_alt_insert},
    {PcKey::del,       scan_delete,    scan_delete,    scan_ctrl_delete,    scan_alt_delete},
    {PcKey::f1,        scan_f1,        scan_shift_f1,  scan_ctrl_f1,        scan_alt_f1},
    {PcKey::f2,        scan_f2,        scan_shift_f2,  scan_ctrl_f2,        scan_alt_f2},
    {PcKey::f3,        scan_f3,        scan_shift_f3,  scan_ctrl_f3,        scan_alt_f3},
    {PcKey::f4,        scan_f4,        scan_shift_f4,  scan_ctrl_f4,        scan_alt_f4},
    {PcKey::f5,        scan_f5,        scan_shift_f5,  scan_ctrl_f5,        scan_alt_f5},
    {PcKey::f6,        scan_f6,        scan_shift_f6,  scan_ctrl_f6,        scan_alt_f6},
    {PcKey::f7,        scan_f7,        scan_shift_f7,  scan_ctrl_f7,        scan_alt_f7},
    {PcKey::f8,        scan_f8,        scan_shift_f8,  scan_ctrl_f8,        scan_alt_f8},
    {PcKey::f9,        scan_f9,        scan_shift_f9,  scan_ctrl_f9,        scan_alt_f9},
    {PcKey::f10,       scan_f10,       scan_shift_f10, scan_ctrl_f10,       scan_alt_f10},
    {PcKey::f11,       scan_f11,       scan_shift_f11, scan_ctrl_f11,       scan_alt_f11},
    {PcKey::f12,       scan_f12,       scan_shift_f12, scan_ctrl_f12,       scan_alt_f12},
    {PcKey::back_tab,  scan_back_tab,  scan_back_tab,  scan_back_tab,       scan_back_tab},
}};
// clang-format on

// The shapes of sequence the terminals send:
//   csi_final   ESC [ params letter     (xterm; CSI 1;m X with modifiers)
//   csi_number  ESC [ n ~ or ESC [ n;m ~ (VT220; rxvt ends with $ ^ @ instead)
//   ss3_final   ESC O letter            (xterm cursor keys, F1-F4, keypad)
//   linux_f_key ESC [ [ letter          (Linux console F1-F5)
//   csi_whole   ESC [ letter or ESC [ digit letter, matched whole before the
//               other forms (st's editing keys outside keypad-transmit mode)
enum class Form { csi_final, csi_number, ss3_final, linux_f_key, csi_whole };

// The selector of a csi_whole row: the final byte, after one digit if any.
constexpr int whole(char final_byte) { return final_byte; }
constexpr int whole(int digit, char final_byte) { return (digit + 1) * 128 + final_byte; }

enum class Yields { pc_key, character, nothing };

struct Sequence {
  Form form;
  int selector;  // the final byte, or the number before "~"
  Yields yields;
  PcKey key = PcKey::up;
  unsigned implied_modifiers = 0;
  char character = 0;
};

constexpr Sequence key(Form form, int selector, PcKey pc_key, unsigned modifiers = 0) {
  return {form, selector, Yields::pc_key, pc_key, modifiers, 0};
}
constexpr Sequence character(Form form, int selector, char code) {
  return {form, selector, Yields::character, PcKey::up, 0, code};
}
constexpr Sequence nothing(Form form, int selector) {
  return {form, selector, Yields::nothing, PcKey::up, 0, 0};
}

using enum Form;
using enum PcKey;

// Every sequence the decoder knows. Anything else well formed is dropped.
constexpr Sequence sequences[] = {
    // Cursor keys, Home and End: xterm normal and application modes.
    key(csi_final, 'A', up), key(csi_final, 'B', down),
    key(csi_final, 'C', right), key(csi_final, 'D', left),
    key(csi_final, 'H', home), key(csi_final, 'F', end),
    key(ss3_final, 'A', up), key(ss3_final, 'B', down),
    key(ss3_final, 'C', right), key(ss3_final, 'D', left),
    key(ss3_final, 'H', home), key(ss3_final, 'F', end),
    // rxvt: Shift with the arrows as CSI a..d, Ctrl with them as SS3 a..d.
    key(csi_final, 'a', up, shift), key(csi_final, 'b', down, shift),
    key(csi_final, 'c', right, shift), key(csi_final, 'd', left, shift),
    key(ss3_final, 'a', up, ctrl), key(ss3_final, 'b', down, ctrl),
    key(ss3_final, 'c', right, ctrl), key(ss3_final, 'd', left, ctrl),
    // F1-F4 as xterm sends them, and Shift+Tab.
    key(ss3_final, 'P', f1), key(ss3_final, 'Q', f2),
    key(ss3_final, 'R', f3), key(ss3_final, 'S', f4),
    key(csi_final, 'P', f1), key(csi_final, 'Q', f2),
    key(csi_final, 'R', f3), key(csi_final, 'S', f4),
    key(csi_final, 'Z', back_tab),
    // st outside keypad-transmit mode (its entry's smkx turns that on, and
    // then it sends the VT220 forms): Delete ESC [ P, Insert ESC [ 4 h, End
    // ESC [ 4 ~ (below); with Shift or Ctrl its own forms. Plain ESC [ P
    // is no F1: F1 with modifiers has parameters, ESC [ 1 ; m P.
    key(csi_whole, whole('P'), del), key(csi_whole, whole(4, 'h'), insert),
    key(csi_whole, whole('J'), end, ctrl), key(csi_whole, whole('K'), end, shift),
    key(csi_whole, whole(2, 'J'), home, shift), key(csi_whole, whole('L'), insert, ctrl),
    key(csi_whole, whole(4, 'l'), insert, shift), key(csi_whole, whole(2, 'K'), del, shift),
    // Linux console F1-F5.
    key(linux_f_key, 'A', f1), key(linux_f_key, 'B', f2), key(linux_f_key, 'C', f3),
    key(linux_f_key, 'D', f4), key(linux_f_key, 'E', f5),
    // VT220 editing keys; 1 and 4 from the Linux console and screen, 7 and 8 from rxvt.
    key(csi_number, 1, home), key(csi_number, 2, insert), key(csi_number, 3, del),
    key(csi_number, 4, end), key(csi_number, 5, page_up), key(csi_number, 6, page_down),
    key(csi_number, 7, home), key(csi_number, 8, end),
    // VT220 function keys.
    key(csi_number, 11, f1), key(csi_number, 12, f2), key(csi_number, 13, f3),
    key(csi_number, 14, f4), key(csi_number, 15, f5), key(csi_number, 17, f6),
    key(csi_number, 18, f7), key(csi_number, 19, f8), key(csi_number, 20, f9),
    key(csi_number, 21, f10), key(csi_number, 23, f11), key(csi_number, 24, f12),
    // rxvt and the Linux console send Shift+F3..F10 as the VT220's F13..F20
    // (their Shift+F1 and F2 coincide with F11 and F12).
    key(csi_number, 25, f3, shift), key(csi_number, 26, f4, shift),
    key(csi_number, 28, f5, shift), key(csi_number, 29, f6, shift),
    key(csi_number, 31, f7, shift), key(csi_number, 32, f8, shift),
    key(csi_number, 33, f9, shift), key(csi_number, 34, f10, shift),
    // Bracketed-paste markers: the pasted text itself arrives as keys.
    nothing(csi_number, 200), nothing(csi_number, 201),
    // The numeric keypad in application mode gives what its keys are labelled.
    character(ss3_final, 'M', '\r'), character(ss3_final, 'X', '='),
    character(ss3_final, 'j', '*'), character(ss3_final, 'k', '+'),
    character(ss3_final, 'l', ','), character(ss3_final, 'm', '-'),
    character(ss3_final, 'n', '.'), character(ss3_final, 'o', '/'),
    character(ss3_final, 'p', '0'), character(ss3_final, 'q', '1'),
    character(ss3_final, 'r', '2'), character(ss3_final, 's', '3'),
    character(ss3_final, 't', '4'), character(ss3_final, 'u', '5'),
    character(ss3_final, 'v', '6'), character(ss3_final, 'w', '7'),
    character(ss3_final, 'x', '8'), character(ss3_final, 'y', '9'),
};

// Alt with a letter or a key of the number row gives the key's scan code;
// each row's scan codes run on from its first key.
struct KeyRow {
  std::string_view keys;
  int first_scan_code;
};
constexpr KeyRow alt_key_rows[] = {
    {"qwertyuiop", scan_alt_q},
    {"asdfghjkl", scan_alt_a},
    {"zxcvbnm", scan_alt_z},
    {"1234567890-=", scan_alt_1},
};

constexpr char escape = code_escape;
constexpr char delete_byte = code_delete;
// Button and the two coordinates of an X10 mouse report.
constexpr std::size_t x10_mouse_report_bytes = 3;
// Longer than any key sequence: such a thing is garbage, however it ends.
constexpr std::size_t max_sequence_length = 32;

const PcKeyCodes& codes_of(PcKey pc_key) {
  for (const PcKeyCodes& codes : pc_key_codes)
    if (codes.key == pc_key) return codes;
  return pc_key_codes.front();  // every PcKey has a row
}

// Alt wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
int extended_code(PcKey pc_key, unsigned modifiers) {
  const PcKeyCodes& codes = codes_of(pc_key);
  if (modifiers & (alt | meta)) return codes.with_alt;
  if (modifiers & ctrl) return codes.with_ctrl;
  if (modifiers & shift) return codes.with_shift;
  return codes.plain;
}

const Sequence* find_sequence(Form form, int selector) {
  for (const Sequence& sequence : sequences)
    if (sequence.form == form && sequence.selector == selector) return &sequence;
  return nullptr;
}

void emit(const Sequence* sequence, unsigned modifiers, std::deque<Text>& keys) {
  if (sequence == nullptr) return;
  switch (sequence->yields) {
    case Yields::pc_key:
      keys.push_back(extended_key(extended_code(sequence->key, modifiers | sequence->implied_modifiers)));
      break;
    case Yields::character:
      keys.push_back(Text(1, sequence->character));
      break;
    case Yields::nothing:
      break;
  }
}

bool is_parameter_byte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_intermediate_byte(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool is_final_byte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool is_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

// The numbers of a parameter string "n;m"; nothing if it holds anything but
// digits and semicolons (private markers, sub-parameters) or an absurd number.
std::optional<std::vector<int>> parse_parameters(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty()) return numbers;
  int value = 0;
  for (const char byte : text) {
    if (byte == ';') {
      numbers.push_back(value);
      value = 0;
    } else if (is_digit(byte)) {
      value = value * 10 + (byte - '0');
      if (value > 9999) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  numbers.push_back(value);
  return numbers;
}

// The modifier bits of xterm's parameter m; nothing if m is out of range.
std::optional<unsigned> modifiers_of(int parameter) {
  if (parameter == 0) parameter = 1;  // an empty field means the default
  if (parameter > 16) return std::nullopt;
  return static_cast<unsigned>(parameter - 1);
}

// Letters with optional modifiers: "", "m" (old SS3 form) or "1;m".
std::optional<unsigned> letter_modifiers(const std::vector<int>& numbers, bool single_allowed) {
  if (numbers.empty()) return 0u;
  if (numbers.size() == 1 && single_allowed) return modifiers_of(numbers[0]);
  if (numbers.size() == 2 && numbers[0] <= 1) return modifiers_of(numbers[1]);
  return std::nullopt;
}

void decode_csi(std::string_view parameters, char final_byte, std::deque<Text>& keys) {
  const auto numbers = parse_parameters(parameters);
  if (!numbers || (numbers->empty() && final_byte == '~')) return;
  unsigned modifiers = 0;
  switch (final_byte) {
    case '~':
      if (numbers->size() > 2) return;
      if (numbers->size() == 2) {
        const auto from_parameter = modifiers_of((*numbers)[1]);
        if (!from_parameter) return;
        modifiers = *from_parameter;
      }
      emit(find_sequence(csi_number, numbers->front()), modifiers, keys);
      return;
    // rxvt marks the modifiers of its numbered keys by the final byte.
    case '$':
    case '^':
    case '@':
      if (numbers->size() != 1) return;
      modifiers = final_byte == '$' ? shift : final_byte == '^' ? ctrl : ctrl | shift;
      emit(find_sequence(csi_number, numbers->front()), modifiers, keys);
      return;
    default: {
      if (numbers->size() <= 1 && (numbers->empty() || numbers->front() <= 9)) {
        const int selector = numbers->empty() ? whole(final_byte) : whole(numbers->front(), final_byte);
        if (const Sequence* whole_sequence = find_sequence(csi_whole, selector)) {
          emit(whole_sequence, 0, keys);
          return;
        }
      }
      const auto from_parameters = letter_modifiers(*numbers, false);
      if (!from_parameters) return;
      emit(find_sequence(csi_final, final_byte), *from_parameters, keys);
      return;
    }
  }
}

void decode_ss3(std::string_view parameters, char final_byte, std::deque<Text>& keys) {
  const auto numbers = parse_parameters(parameters);
  if (!numbers) return;
  const auto modifiers = letter_modifiers(*numbers, true);
  if (!modifiers) return;
  emit(find_sequence(ss3_final, final_byte), *modifiers, keys);
}

// What one step of decoding did with the bytes at the current position.
struct Step {
  std::size_t consumed = 0;
  bool incomplete = false;        // the bytes end inside a sequence
  bool discard_the_rest = false;  // an overlong sequence goes on past what was consumed
};

constexpr Step incomplete_step{0, true, false};

// ESC [ ... or ESC O ...: parameter bytes, intermediates, then a final byte.
// Returns where the final byte is, or a step that ends the sequence early.
struct Scan {
  std::size_t final_at = 0;
  std::optional<Step> ended;
};

Scan scan_sequence(std::string_view in, std::size_t start, std::size_t from, bool allow_rxvt_dollar) {
  std::size_t at = from;
  bool digits_only = true;
  while (at < in.size()) {
    const auto byte = static_cast<unsigned char>(in[at]);
    if (allow_rxvt_dollar && byte == '$' && digits_only && at > from) return {at, std::nullopt};
    if (is_final_byte(byte)) return {at, std::nullopt};
    if (!is_parameter_byte(byte) && !is_intermediate_byte(byte)) {
      // A byte that cannot stand in a sequence breaks it off; it is a key of
      // its own, so it is left for the next step.
      return {0, Step{at - start, false, false}};
    }
    if (!is_digit(in[at])) digits_only = false;
    ++at;
    if (at - start >= max_sequence_length) return {0, Step{at - start, false, true}};
  }
  return {0, incomplete_step};
}

// A mouse report in the old X10 form, ESC [ M and three bytes of button and
// position, each 32 or above: a terminal left in mouse mode by another
// program sends them on every click. Dropped whole; a byte below 32 cannot
// be part of one, so it breaks the report off and is a key of its own.
Step decode_x10_mouse_report(std::string_view in, std::size_t start) {
  const std::size_t first = start + 3;
  for (std::size_t at = first; at < first + x10_mouse_report_bytes; ++at) {
    if (at >= in.size()) return incomplete_step;
    if (static_cast<unsigned char>(in[at]) < 0x20) return {at - start};
  }
  return {3 + x10_mouse_report_bytes};
}

Step decode_csi_sequence(std::string_view in, std::size_t start, std::deque<Text>& keys) {
  const std::size_t body = start + 2;
  if (body >= in.size()) return incomplete_step;
  if (in[body] == 'M') return decode_x10_mouse_report(in, start);
  if (in[body] == '[') {
    if (body + 1 >= in.size()) return incomplete_step;
    const auto letter = static_cast<unsigned char>(in[body + 1]);
    if (letter < 0x20 || letter > 0x7E) return {3};
    emit(find_sequence(linux_f_key, letter), 0, keys);
    return {4};
  }
  const Scan scan = scan_sequence(in, start, body, true);
  if (scan.ended) return *scan.ended;
  decode_csi(in.substr(body, scan.final_at - body), in[scan.final_at], keys);
  return {scan.final_at + 1 - start};
}

Step decode_ss3_sequence(std::string_view in, std::size_t start, std::deque<Text>& keys) {
  const std::size_t body = start + 2;
  if (body >= in.size()) return incomplete_step;
  const auto first = static_cast<unsigned char>(in[body]);
  if (!is_parameter_byte(first) && !is_final_byte(first)) {
    // Nothing of a sequence follows: the terminal's Alt+O.
    keys.push_back(extended_key(*alt_scan_code('O')));
    return {2};
  }
  const Scan scan = scan_sequence(in, start, body, false);
  if (scan.ended) return *scan.ended;
  decode_ss3(in.substr(body, scan.final_at - body), in[scan.final_at], keys);
  return {scan.final_at + 1 - start};
}

Step decode_escape(std::string_view in, std::size_t start, std::deque<Text>& keys) {
  if (start + 1 >= in.size()) return incomplete_step;
  const char next = in[start + 1];
  if (next == '[') return decode_csi_sequence(in, start, keys);
  if (next == 'O') return decode_ss3_sequence(in, start, keys);
  // Terminals send Alt with a key as ESC and that key.
  if (const auto scan_code = alt_scan_code(next)) {
    keys.push_back(extended_key(*scan_code));
    return {2};
  }
  // Escape itself; what follows is decoded on its own.
  keys.push_back(char_text(code_escape));
  return {1};
}

// One UTF-8 character, kept if code page 437 has it. A malformed sequence is
// dropped up to the byte that breaks it, which then starts afresh.
Step decode_utf8(std::string_view in, std::size_t start, std::deque<Text>& keys) {
  const auto lead = static_cast<unsigned char>(in[start]);
  std::size_t length = 0;
  char32_t code_point = 0;
  // Bounds of the second byte that rule out overlong forms, surrogates and
  // code points beyond U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1};  // a stray continuation byte or a byte UTF-8 never uses
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (start + i >= in.size()) return incomplete_step;
    const auto byte = static_cast<unsigned char>(in[start + i]);
    const bool in_range = i == 1 ? (byte >= low && byte <= high) : is_continuation_byte(byte);
    if (!in_range) return {i};
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  // Only characters of code 32 and above: the glyphs below it (a pasted ♥ is
  // code 3, § is 21, ♪ is 13) share their codes with the control keys, which
  // come only from control bytes.
  const auto code = unicode_to_cp437(code_point);
  if (code && *code >= code_space) keys.push_back(char_text(*code));
  return {length};
}

Step decode_one(std::string_view in, std::size_t start, std::deque<Text>& keys) {
  const char byte = in[start];
  if (byte == escape) return decode_escape(in, start, keys);
  if (static_cast<unsigned char>(byte) >= 0x80) return decode_utf8(in, start, keys);
  if (byte == '\0') {
    keys.push_back(extended_key(scan_ctrl_2));
  } else if (byte == delete_byte) {
    // The Backspace key of most terminals.
    keys.push_back(char_text(code_backspace));
  } else {
    keys.push_back(Text(1, byte));
  }
  return {1};
}

}  // namespace

std::optional<int> alt_scan_code(char byte) {
  char lower = byte;
  if (lower >= 'A' && lower <= 'Z') lower = static_cast<char>(lower - 'A' + 'a');
  for (const KeyRow& row : alt_key_rows) {
    const std::size_t at = row.keys.find(lower);
    if (at != std::string_view::npos) return row.first_scan_code + static_cast<int>(at);
  }
  return std::nullopt;
}

void KeyDecoder::feed(std::string_view bytes, std::deque<Text>& keys) {
  std::string input = std::move(pending_);
  pending_.clear();
  input.append(bytes);
  const std::string_view in = input;
  std::size_t at = 0;
  while (at < in.size()) {
    if (discarding_sequence_) {
      const auto byte = static_cast<unsigned char>(in[at]);
      if (is_parameter_byte(byte) || is_intermediate_byte(byte)) {
        ++at;
        continue;
      }
      discarding_sequence_ = false;
      if (is_final_byte(byte)) ++at;
      continue;
    }
    const Step step = decode_one(in, at, keys);
    if (step.incomplete) {
      pending_.assign(in.substr(at));
      return;
    }
    at += step.consumed;
    if (step.discard_the_rest) discarding_sequence_ = true;
  }
}

void KeyDecoder::flush(std::deque<Text>& keys) {
  const bool lone_escape = pending_.size() == 1 && pending_[0] == escape;
  // ESC O with nothing after it was Alt+O after all.
  const bool escape_o = pending_.size() == 2 && pending_[0] == escape && pending_[1] == 'O';
  if (lone_escape) keys.push_back(char_text(code_escape));
  if (escape_o) keys.push_back(extended_key(*alt_scan_code('O')));
  pending_.clear();
  discarding_sequence_ = false;
}

}  // namespace tally
