#include "vt/key_decoder.h"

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

constexpr char delete_byte = code_delete;
// Beyond any key's number: a sequence with one is no key.
constexpr int largest_key_parameter = 9999;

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

// The numbers of a key's sequence, or nothing if they cannot be a key's:
// sub-parameters, marker bytes, absurd numbers.
const std::vector<int>* key_parameters(const InputToken& token) {
  if (!token.parameters.plain || token.marker != 0 || !token.intermediates.empty()) return nullptr;
  for (const int number : token.parameters.numbers)
    if (number > largest_key_parameter) return nullptr;
  return &token.parameters.numbers;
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

void decode_csi(const InputToken& token, std::deque<Text>& keys) {
  const std::vector<int>* numbers = key_parameters(token);
  const auto final_byte = static_cast<char>(token.code);
  if (numbers == nullptr || (numbers->empty() && final_byte == '~')) return;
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

void decode_ss3(const InputToken& token, std::deque<Text>& keys) {
  const std::vector<int>* numbers = key_parameters(token);
  if (numbers == nullptr) return;
  const auto modifiers = letter_modifiers(*numbers, true);
  if (!modifiers) return;
  emit(find_sequence(ss3_final, static_cast<int>(token.code)), *modifiers, keys);
}

void decode_byte(char byte, std::deque<Text>& keys) {
  if (byte == '\0') {
    keys.push_back(extended_key(scan_ctrl_2));
  } else if (byte == delete_byte) {
    // The Backspace key of most terminals.
    keys.push_back(char_text(code_backspace));
  } else {
    keys.push_back(Text(1, byte));
  }
}

// The same sequence: what a key's bytes parse to, field by field.
bool same_token(const InputToken& a, const InputToken& b) {
  return a.kind == b.kind && a.code == b.code && a.marker == b.marker &&
         a.parameters.plain == b.parameters.plain && a.parameters.numbers == b.parameters.numbers &&
         a.intermediates == b.intermediates;
}

}  // namespace

bool LearntKeys::learn(std::string_view sequence, Text key) {
  if (sequence.size() < 2 || sequence.front() != '\x1b') return false;
  InputParser parser;
  std::vector<InputToken> tokens;
  parser.feed(sequence, [&](const InputToken& token) { tokens.push_back(token); });
  if (parser.pending() || tokens.size() != 1) return false;
  const InputToken& token = tokens.front();
  if (token.kind != TokenKind::csi && token.kind != TokenKind::ss3 &&
      token.kind != TokenKind::linux_function)
    return false;
  for (const Learnt& known : learnt_)
    if (same_token(known.token, token)) return false;
  // The numeric keypad gives what its keys are labelled: vt100's entry
  // calls its application-mode 4 to 9 F5 to F10, but "4" and "6" move the
  // menu's highlight from the keypad too.
  std::deque<Text> as_in_table;
  decode_key(token, as_in_table);
  if (as_in_table.size() == 1 && as_in_table.front().size() == 1) return false;
  learnt_.push_back({token, std::move(key)});
  return true;
}

bool LearntKeys::decode(const InputToken& token, std::deque<Text>& keys) const {
  // Typed text, the bulk of what arrives, is never a learnt sequence.
  if (token.kind != TokenKind::csi && token.kind != TokenKind::ss3 &&
      token.kind != TokenKind::linux_function)
    return false;
  for (const Learnt& known : learnt_) {
    if (!same_token(known.token, token)) continue;
    keys.push_back(known.key);
    return true;
  }
  return false;
}

void decode_key(const InputToken& token, std::deque<Text>& keys) {
  switch (token.kind) {
    case TokenKind::byte:
      decode_byte(static_cast<char>(token.code), keys);
      return;
    case TokenKind::character: {
      // Only characters of code 32 and above: the glyphs below it (a pasted
      // ♥ is code 3, § is 21, ♪ is 13) share their codes with the control
      // keys, which come only from control bytes.
      const auto code = unicode_to_cp437(token.code);
      if (code && *code >= code_space) keys.push_back(char_text(*code));
      return;
    }
    case TokenKind::escape:
      keys.push_back(char_text(code_escape));
      return;
    case TokenKind::escape_and_byte: {
      const auto byte = static_cast<char>(token.code);
      // Terminals send Alt with a key as ESC and that key; with any other
      // byte it is Escape, then that byte's own key.
      if (const auto scan_code = alt_scan_code(byte)) {
        keys.push_back(extended_key(*scan_code));
      } else {
        keys.push_back(char_text(code_escape));
        decode_byte(byte, keys);
      }
      return;
    }
    case TokenKind::csi:
      decode_csi(token, keys);
      return;
    case TokenKind::ss3:
      decode_ss3(token, keys);
      return;
    case TokenKind::linux_function:
      emit(find_sequence(linux_f_key, static_cast<int>(token.code)), 0, keys);
      return;
    case TokenKind::x10_mouse:
    case TokenKind::string:
      return;
  }
}

}  // namespace tally
