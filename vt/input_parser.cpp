#include "vt/input_parser.h"

#include "console/utf8.h"

namespace tally {

namespace {

constexpr char escape = '\x1b';
constexpr char bell = '\a';
// Button and the two coordinates of an X10 mouse report.
constexpr std::size_t x10_mouse_report_bytes = 3;
// The bytes after ESC that start a string: DCS, APC, OSC, SOS, PM.
constexpr std::string_view string_starts = "P_]X^";

bool is_parameter_byte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_intermediate_byte(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool is_final_byte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool is_marker_byte(unsigned char byte) { return byte >= 0x3C && byte <= 0x3F; }
bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

SequenceParameters parse_parameters(std::string_view text) {
  SequenceParameters parameters;
  if (text.empty()) return parameters;
  int value = 0;
  for (const char byte : text) {
    if (is_digit(byte)) {
      value = value * 10 + (byte - '0');
      if (value > SequenceParameters::largest) {
        value = SequenceParameters::largest;
        parameters.plain = false;
      }
      continue;
    }
    // A sub-parameter (":") or a marker out of place separates numbers too.
    if (byte != ';') parameters.plain = false;
    parameters.numbers.push_back(value);
    value = 0;
  }
  parameters.numbers.push_back(value);
  return parameters;
}

InputToken token_of(TokenKind kind, char32_t code) {
  InputToken token;
  token.kind = kind;
  token.code = code;
  return token;
}

}  // namespace

std::size_t InputParser::longest_sequence() const {
  return mode_ == InputMode::keys ? longest_key_sequence : longest_answer;
}

// ESC [ or ESC O, then parameter bytes, intermediates and a final byte.
// A byte that cannot stand in a sequence breaks it off: what came before is
// dropped and that byte is a token of its own.
InputParser::Step InputParser::scan_sequence(std::string_view in, std::size_t start,
                                             InputToken& token) {
  // Only CSI carries rxvt's "$" forms.
  const bool rxvt_dollar = token.kind == TokenKind::csi;
  std::size_t at = start + 2;
  if (at < in.size() && is_marker_byte(static_cast<unsigned char>(in[at]))) token.marker = in[at++];
  const std::size_t parameters_start = at;
  std::size_t parameters_end = std::string_view::npos;
  bool digits_only = true;
  std::size_t intermediates = 0;
  while (at < in.size()) {
    const auto byte = static_cast<unsigned char>(in[at]);
    // rxvt ends its Shift forms of the numbered keys with "$" (ESC [ 2 $).
    const bool rxvt_final = rxvt_dollar && byte == '$' && digits_only && at > parameters_start &&
                            token.marker == 0;
    if (rxvt_final || is_final_byte(byte)) {
      if (parameters_end == std::string_view::npos) parameters_end = at;
      const bool plain = token.parameters.plain;
      token.parameters =
          parse_parameters(in.substr(parameters_start, parameters_end - parameters_start));
      if (!plain) token.parameters.plain = false;
      token.code = byte;
      return {at + 1 - start};
    }
    if (is_intermediate_byte(byte)) {
      if (parameters_end == std::string_view::npos) parameters_end = at;
      if (++intermediates > most_intermediates) return {at - start};
      token.intermediates += static_cast<char>(byte);
    } else if (is_parameter_byte(byte)) {
      if (parameters_end != std::string_view::npos) token.parameters.plain = false;
    } else {
      return {at - start};
    }
    if (!is_digit(in[at])) digits_only = false;
    ++at;
    if (at - start >= longest_sequence()) {
      state_ = State::skipping_sequence;
      intermediates_skipped_ = intermediates;
      return {at - start};
    }
  }
  return {0, true};
}

// A whole sequence is one token; a broken-off or overlong one is none.
InputParser::Step InputParser::parse_sequence(std::string_view in, std::size_t start,
                                              TokenKind kind, const TokenHandler& on_token) {
  InputToken token;
  token.kind = kind;
  const Step step = scan_sequence(in, start, token);
  if (!step.incomplete && state_ == State::ground && token.code != 0) on_token(token);
  return step;
}

InputParser::Step InputParser::parse_csi(std::string_view in, std::size_t start,
                                         const TokenHandler& on_token) {
  const std::size_t body = start + 2;
  if (body >= in.size()) return {0, true};
  if (in[body] == 'M') {
    // The old X10 mouse report: three bytes of button and position, each
    // 32 or above, sent on every click by a terminal another program left
    // in mouse mode. A byte below 32 cannot be part of one: it breaks the
    // report off.
    for (std::size_t at = body + 1; at <= body + x10_mouse_report_bytes; ++at) {
      if (at >= in.size()) return {0, true};
      if (static_cast<unsigned char>(in[at]) < 0x20) return {at - start};
    }
    on_token(token_of(TokenKind::x10_mouse, 'M'));
    return {3 + x10_mouse_report_bytes};
  }
  if (in[body] == '[') {
    if (body + 1 >= in.size()) return {0, true};
    const auto letter = static_cast<unsigned char>(in[body + 1]);
    if (letter < 0x20 || letter > 0x7E) return {3};
    on_token(token_of(TokenKind::linux_function, letter));
    return {4};
  }
  return parse_sequence(in, start, TokenKind::csi, on_token);
}

InputParser::Step InputParser::parse_ss3(std::string_view in, std::size_t start,
                                         const TokenHandler& on_token) {
  const std::size_t body = start + 2;
  if (body >= in.size()) return {0, true};
  const auto first = static_cast<unsigned char>(in[body]);
  if (!is_parameter_byte(first) && !is_final_byte(first)) {
    // Nothing of a sequence follows: the terminal's Alt+O.
    on_token(token_of(TokenKind::escape_and_byte, 'O'));
    return {2};
  }
  return parse_sequence(in, start, TokenKind::ss3, on_token);
}

InputParser::Step InputParser::parse_escape(std::string_view in, std::size_t start,
                                            const TokenHandler& on_token) {
  if (start + 1 >= in.size()) return {0, true};
  const char next = in[start + 1];
  if (next == '[') return parse_csi(in, start, on_token);
  if (next == 'O') return parse_ss3(in, start, on_token);
  if (mode_ == InputMode::keys_and_answers && string_starts.find(next) != std::string_view::npos) {
    state_ = State::in_string;
    string_start_ = next;
    string_payload_.clear();
    string_skipped_ = 0;
    return {2};
  }
  const auto byte = static_cast<unsigned char>(next);
  if (byte >= 0x20 && byte <= 0x7E) {
    on_token(token_of(TokenKind::escape_and_byte, byte));
    return {2};
  }
  // ESC before a control byte, another ESC or a character: ESC alone, and
  // what follows starts afresh.
  on_token(token_of(TokenKind::escape, escape));
  return {1};
}

// One UTF-8 character. A malformed one is dropped up to the byte that
// breaks it, which then starts afresh.
InputParser::Step InputParser::parse_utf8(std::string_view in, std::size_t start,
                                          const TokenHandler& on_token) {
  const Utf8Character character = decode_utf8(in, start);
  if (character.read == Utf8Read::cut_off) return {0, true};
  if (character.read == Utf8Read::character)
    on_token(token_of(TokenKind::character, character.code_point));
  return {character.length};
}

// One byte of a single-byte codeset: its character, or nothing where the
// codeset has none there or the byte is a C1 control.
InputParser::Step InputParser::parse_single_byte(std::string_view in, std::size_t start,
                                                 const TokenHandler& on_token) {
  const auto byte = static_cast<unsigned char>(in[start]);
  if (byte >= first_codeset_character_byte) {
    const char32_t code_point = single_byte_[byte - first_codeset_character_byte];
    if (code_point != 0) on_token(token_of(TokenKind::character, code_point));
  }
  return {1};
}

InputParser::Step InputParser::parse_one(std::string_view in, std::size_t start,
                                         const TokenHandler& on_token) {
  const auto byte = static_cast<unsigned char>(in[start]);
  if (byte == escape) return parse_escape(in, start, on_token);
  if (byte >= 0x80)
    return single_byte_codeset_ ? parse_single_byte(in, start, on_token)
                                : parse_utf8(in, start, on_token);
  on_token(token_of(TokenKind::byte, byte));
  return {1};
}

void InputParser::end_string_cut_off(const TokenHandler& on_token) {
  // Nothing in it yet: it was no string but the key that sends ESC and that
  // byte. With something in it, a cut-off answer, dropped.
  if (state_ == State::in_string && string_payload_.empty())
    on_token(token_of(TokenKind::escape_and_byte, static_cast<unsigned char>(string_start_)));
  state_ = State::ground;
  string_payload_.clear();
}

void InputParser::end_string_whole(const TokenHandler& on_token) {
  // A skipped string, too long to keep, ends without a token.
  if (state_ == State::in_string) {
    InputToken token = token_of(TokenKind::string, static_cast<unsigned char>(string_start_));
    token.payload = std::move(string_payload_);
    on_token(token);
  }
  state_ = State::ground;
  string_payload_.clear();
}

InputParser::Step InputParser::continue_string(std::string_view in, std::size_t at,
                                               const TokenHandler& on_token) {
  const std::size_t from = at;
  const char* const ends = string_start_ == ']' ? "\x1b\a" : "\x1b";
  while (at < in.size()) {
    const std::size_t end = in.find_first_of(ends, at);
    const std::size_t run = (end == std::string_view::npos ? in.size() : end) - at;
    if (state_ == State::in_string) {
      const std::size_t room = longest_answer - string_payload_.size();
      if (run <= room) {
        string_payload_.append(in.substr(at, run));
      } else {
        // Longer than any answer: dropped whole, up to its end.
        string_skipped_ = string_payload_.size();
        string_payload_.clear();
        state_ = State::skipping_string;
      }
    }
    if (state_ == State::skipping_string) {
      const std::size_t left = longest_skipped_string - string_skipped_;
      if (run > left) {
        // A string that never ends: the keyboard is given back.
        state_ = State::ground;
        return {at + left - from};
      }
      string_skipped_ += run;
    }
    at += run;
    if (at >= in.size()) break;
    if (in[at] == bell) {
      end_string_whole(on_token);
      return {at + 1 - from};
    }
    // ESC: the string terminator, or a cut-off string and a new start.
    if (at + 1 >= in.size()) return {at - from, true};
    if (in[at + 1] == '\\') {
      end_string_whole(on_token);
      return {at + 2 - from};
    }
    end_string_cut_off(on_token);
    return {at - from};
  }
  return {at - from};
}

std::size_t InputParser::continue_skipped_sequence(std::string_view in, std::size_t at) {
  const std::size_t from = at;
  while (at < in.size()) {
    const auto byte = static_cast<unsigned char>(in[at]);
    if (is_parameter_byte(byte)) {
      ++at;
      continue;
    }
    if (is_intermediate_byte(byte) && ++intermediates_skipped_ <= most_intermediates) {
      ++at;
      continue;
    }
    state_ = State::ground;
    if (is_final_byte(byte)) ++at;
    break;
  }
  return at - from;
}

void InputParser::feed(std::string_view bytes, const TokenHandler& on_token) {
  std::string input = std::move(held_);
  held_.clear();
  input.append(bytes);
  const std::string_view in = input;
  std::size_t at = 0;
  while (at < in.size()) {
    if (state_ == State::skipping_sequence) {
      at += continue_skipped_sequence(in, at);
      continue;
    }
    const Step step = state_ == State::ground ? parse_one(in, at, on_token)
                                              : continue_string(in, at, on_token);
    if (step.incomplete) {
      held_.assign(in.substr(at + step.consumed));
      return;
    }
    at += step.consumed;
  }
}

bool InputParser::pending() const { return !held_.empty() || state_ != State::ground; }

void InputParser::settle(const TokenHandler& on_token) {
  if (state_ == State::in_string || state_ == State::skipping_string) end_string_cut_off(on_token);
  state_ = State::ground;
  // ESC alone, or ESC O, was a key after all.
  if (held_ == "\x1b") on_token(token_of(TokenKind::escape, escape));
  if (held_ == "\x1bO") on_token(token_of(TokenKind::escape_and_byte, 'O'));
  held_.clear();
}

}  // namespace tally
