// libFuzzer target: the terminal's input (keys, and answers while a query
// waits for them) on arbitrary bytes read in arbitrary pieces. A
// well-formed escape sequence is put somewhere into the stream; then
//   - the pieces decode to the same keys and answers as the whole stream in
//     one read, with answers expected or not;
//   - the space bar typed after any input is seen: at once after a pause,
//     and within a bounded number of bytes without one;
// and, with no answers expected:
//   - the stream decodes to the keys of the bytes before the sequence, the
//     sequence's own key (at most one, and never a character for a CSI
//     sequence) and the keys of the bytes after it: no byte of the
//     sequence is ever handed out as a character of its own;
//   - every key is a character (codes 1 to 255) or code 0 and a scan code;
//   - control keys come from control bytes: no more of them than the
//     stream holds the bytes for.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "vt/terminal_input.h"

namespace {

using Keys = std::vector<tally::Text>;

enum class Window { closed, open };

struct Decoded {
  Keys keys;
  tally::TerminalAnswers answers;
};

tally::TerminalInput input_for(Window window) {
  tally::TerminalInput input;
  if (window == Window::open) input.expect_answers();
  return input;
}

Decoded decode_pieces(const std::vector<std::string>& pieces, Window window = Window::closed) {
  tally::TerminalInput input = input_for(window);
  std::deque<tally::Text> keys;
  for (const std::string& piece : pieces) input.feed(piece, keys);
  input.settle(keys);
  if (input.pending()) std::abort();
  return {Keys(keys.begin(), keys.end()), input.answers()};
}

Keys decode(const std::string& bytes) { return decode_pieces({bytes}).keys; }

bool same_answers(const tally::TerminalAnswers& a, const tally::TerminalAnswers& b) {
  return a.device_attributes_seen == b.device_attributes_seen &&
         a.device_attributes == b.device_attributes && a.reports == b.reports &&
         a.device_control_strings == b.device_control_strings &&
         a.application_program_commands == b.application_program_commands;
}

// The space bar after the stream: after a pause it is the last key at once;
// without one, space after space is fed until one is a key, which must
// happen before the most that any unfinished thing may swallow.
void check_space_bar(const std::string& whole, Window window) {
  {
    tally::TerminalInput input = input_for(window);
    std::deque<tally::Text> keys;
    input.feed(whole, keys);
    input.settle(keys);
    keys.clear();
    input.feed(" ", keys);
    if (keys.size() != 1 || keys.back() != " ") std::abort();
  }
  tally::TerminalInput input = input_for(window);
  std::deque<tally::Text> keys;
  input.feed(whole, keys);
  keys.clear();
  constexpr std::size_t bound = tally::InputParser::longest_skipped_string +
                                tally::InputParser::longest_answer + 64;
  const std::string spaces(4096, ' ');
  std::size_t fed = 0;
  while ((keys.empty() || keys.back() != " ") && fed < bound) {
    keys.clear();
    input.feed(fed == 0 ? std::string(" ") : spaces, keys);
    fed += fed == 0 ? 1 : spaces.size();
  }
  if (keys.empty() || keys.back() != " ") std::abort();
}

char byte_in(FuzzedDataProvider& data, int low, int high) {
  return static_cast<char>(data.ConsumeIntegralInRange<int>(low, high));
}

struct Sequence {
  std::string bytes;
  bool ss3 = false;
};

// ESC [ or ESC O, parameter bytes, intermediate bytes, a final byte; the
// two CSI forms that take bytes after their final byte get them (the Linux
// console's ESC [ [ letter, the X10 mouse report's three bytes).
Sequence make_sequence(FuzzedDataProvider& data) {
  Sequence sequence;
  sequence.ss3 = data.ConsumeIntegralInRange<int>(0, 3) == 0;
  sequence.bytes = sequence.ss3 ? "\x1bO" : "\x1b[";
  const int parameters = data.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < parameters; ++i) sequence.bytes += byte_in(data, 0x30, 0x3F);
  // SS3 takes no intermediates. After a number alone, "$" ends rxvt's
  // Shift forms of the editing keys (ESC [ 2 $), so it stands for no
  // intermediate there: no terminal sends a final byte behind it.
  const int intermediates = sequence.ss3 ? 0 : data.ConsumeIntegralInRange<int>(0, 2);
  for (int i = 0; i < intermediates; ++i) {
    char intermediate = byte_in(data, 0x20, 0x2F);
    const bool number_alone = parameters > 0 && i == 0 &&
        sequence.bytes.find_first_not_of("0123456789", 2) == std::string::npos;
    if (intermediate == '$' && number_alone) intermediate = '#';
    sequence.bytes += intermediate;
  }
  const char final_byte = byte_in(data, 0x40, 0x7E);
  sequence.bytes += final_byte;
  if (!sequence.ss3 && sequence.bytes.size() == 3) {
    if (final_byte == '[') sequence.bytes += byte_in(data, 0x20, 0x7E);
    if (final_byte == 'M')
      for (int i = 0; i < 3; ++i) sequence.bytes += byte_in(data, 0x20, 0xFF);
  }
  return sequence;
}

bool is_keypad_character(const tally::Text& key) {
  return key.size() == 1 && std::string_view("\r=*+,-./0123456789").find(key[0]) != std::string_view::npos;
}

void append(Keys& to, const Keys& keys) { to.insert(to.end(), keys.begin(), keys.end()); }

std::size_t count_keys(const Keys& keys, char code) {
  std::size_t count = 0;
  for (const tally::Text& key : keys) count += key.size() == 1 && key[0] == code;
  return count;
}

std::size_t count_bytes(const std::string& bytes, char code) {
  std::size_t count = 0;
  for (const char byte : bytes) count += byte == code;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* raw, std::size_t size) {
  FuzzedDataProvider data(raw, size);
  const Sequence sequence = make_sequence(data);
  const std::string stream = data.ConsumeRandomLengthString(512);
  const std::size_t insert_at = data.ConsumeIntegralInRange<std::size_t>(0, stream.size());
  const std::string before = stream.substr(0, insert_at);
  const std::string after = stream.substr(insert_at);
  const std::string whole = before + sequence.bytes + after;

  const Window window = data.ConsumeBool() ? Window::open : Window::closed;
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < whole.size();) {
    const std::size_t length =
        data.remaining_bytes() > 0 ? data.ConsumeIntegralInRange<std::size_t>(1, 8) : whole.size();
    pieces.push_back(whole.substr(at, length));
    at += length;
  }

  const Decoded in_one_read = decode_pieces({whole}, window);
  const Decoded in_pieces = decode_pieces(pieces, window);
  if (in_pieces.keys != in_one_read.keys) std::abort();
  if (!same_answers(in_pieces.answers, in_one_read.answers)) std::abort();
  check_space_bar(whole, window);
  if (window == Window::open) return 0;

  const Keys& keys = in_one_read.keys;
  const Keys own = decode(sequence.bytes);
  if (own.size() > 1) std::abort();
  if (own.size() == 1 && own[0].size() == 1 && !(sequence.ss3 && is_keypad_character(own[0])))
    std::abort();
  Keys expected = decode(before);
  append(expected, own);
  append(expected, decode(after));
  if (keys != expected) std::abort();

  for (const tally::Text& key : keys) {
    const bool character = key.size() == 1 && key[0] != '\0';
    const bool extended = key.size() == 2 && key[0] == '\0';
    if (!character && !extended) std::abort();
  }
  for (char code = 1; code < tally::code_space; ++code) {
    std::size_t sources = count_bytes(whole, code);
    if (code == tally::code_backspace) sources += count_bytes(whole, tally::code_delete);
    if (code == tally::code_enter) sources += count_bytes(whole, 'M');  // keypad Enter
    if (count_keys(keys, code) > sources) std::abort();
  }
  return 0;
}
