// The terminal's bytes cut into the things it sends, with no meaning given
// to them yet: single bytes, UTF-8 characters (or a single-byte codeset's,
// where the locale has one), ESC and the byte after it,
// control sequences with their parameters parsed, and (only while answers
// to a query are expected) the strings that carry answers. What a token
// means is decided elsewhere: keys by the key table (key_decoder.h),
// answers by terminal_answers.h. A token split across reads comes out the
// same as one read in one piece; anything malformed is dropped whole.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

enum class TokenKind {
  byte,             // a byte below 0x80 on its own: a control code or a character
  character,        // a whole UTF-8 character, or a single-byte codeset's (code)
  escape,           // ESC alone: before a byte that starts nothing, or settled by silence
  escape_and_byte,  // ESC and the printable byte after it (code), no sequence of its own
  csi,              // ESC [ marker? parameters intermediates final
  ss3,              // ESC O parameters final
  linux_function,   // ESC [ [ letter (code), the Linux console's F1-F5
  x10_mouse,        // ESC [ M and three bytes: a mouse report
  string,           // ESC P, _, ], X or ^, a payload, then ST (or BEL after ESC ])
};

// The numbers of a control sequence, parsed once for every reader:
// "n;m" as {n, m}, an empty field as 0, each number at most `largest`.
struct SequenceParameters {
  static constexpr int largest = 1'000'000;
  std::vector<int> numbers;
  // Only digits and semicolons: no sub-parameters (":") or marker bytes
  // inside, no number beyond `largest`.
  bool plain = true;
};

struct InputToken {
  TokenKind kind = TokenKind::byte;
  // byte, character, escape_and_byte and linux_function: the byte or code
  // point; csi and ss3: the final byte; string: the byte after ESC.
  char32_t code = 0;
  // csi: the private marker (one of < = > ?) or 0.
  char marker = 0;
  SequenceParameters parameters;  // csi and ss3
  std::string intermediates;      // csi: bytes 0x20-0x2F before the final
  std::string payload;            // string: the bytes between its start and ST
};

// Whether strings are taken as such: only while a query's answers are
// expected or still due. Otherwise ESC P, ESC _ and the rest are ESC and a byte, as the
// keys Alt+Shift+P or Alt+_ send them.
enum class InputMode { keys, keys_and_answers };

// What a single-byte codeset other than UTF-8 (ISO-8859-1, KOI8-R...) gives
// its bytes 0xA0 to 0xFF: the Unicode character of byte 0xA0 + i at i, 0
// where the codeset has none.
inline constexpr unsigned char first_codeset_character_byte = 0xA0;
using SingleByteCharacters = std::array<char32_t, 0x100 - first_codeset_character_byte>;

class InputParser {
 public:
  // The longest answer kept; a longer one is dropped whole, up to its end.
  static constexpr std::size_t longest_answer = 512;
  // A string dropped for its length is skipped at most this far: a string
  // that never ends gives the keyboard back after this many bytes.
  static constexpr std::size_t longest_skipped_string = 1 << 20;
  // Longer than any key sequence: such a thing is garbage, however it ends.
  static constexpr std::size_t longest_key_sequence = 32;
  // More intermediate bytes than any sequence has: the sequence is broken
  // off there, so that a run of spaces after ESC [ is spaces again.
  static constexpr std::size_t most_intermediates = 4;

  using TokenHandler = std::function<void(const InputToken&)>;

  // Parses what arrived; each complete token goes to on_token in order. A
  // token cut off at the end is kept until more arrive.
  void feed(std::string_view bytes, const TokenHandler& on_token);
  // True while a token has begun and not ended.
  bool pending() const;
  // After a short silence: what was cut off is settled. A lone ESC becomes
  // the escape token, ESC O and a string with nothing in it yet become ESC
  // and that byte; anything else left incomplete is dropped.
  void settle(const TokenHandler& on_token);

  void set_mode(InputMode mode) { mode_ = mode; }
  InputMode mode() const { return mode_; }

  // The terminal types in a single-byte codeset, not UTF-8: bytes 0xA0 to
  // 0xFF are its characters, and 0x80 to 0x9F (C1 controls there) give no
  // token.
  void read_single_byte_codeset(const SingleByteCharacters& characters) {
    single_byte_ = characters;
    single_byte_codeset_ = true;
  }

 private:
  enum class State { ground, skipping_sequence, in_string, skipping_string };
  struct Step {
    std::size_t consumed = 0;
    bool incomplete = false;
  };

  Step parse_one(std::string_view in, std::size_t start, const TokenHandler& on_token);
  static Step parse_utf8(std::string_view in, std::size_t start, const TokenHandler& on_token);
  Step parse_single_byte(std::string_view in, std::size_t start, const TokenHandler& on_token);
  Step parse_escape(std::string_view in, std::size_t start, const TokenHandler& on_token);
  Step parse_csi(std::string_view in, std::size_t start, const TokenHandler& on_token);
  Step parse_ss3(std::string_view in, std::size_t start, const TokenHandler& on_token);
  Step parse_sequence(std::string_view in, std::size_t start, TokenKind kind,
                      const TokenHandler& on_token);
  // The sequence's bytes after ESC [ or ESC O, into a token of the kind set.
  Step scan_sequence(std::string_view in, std::size_t start, InputToken& token);
  // Bytes taken in a string (or a skip) from `at`; the step counts from there.
  Step continue_string(std::string_view in, std::size_t at, const TokenHandler& on_token);
  std::size_t continue_skipped_sequence(std::string_view in, std::size_t at);
  void end_string_whole(const TokenHandler& on_token);
  void end_string_cut_off(const TokenHandler& on_token);
  std::size_t longest_sequence() const;

  InputMode mode_ = InputMode::keys;
  bool single_byte_codeset_ = false;
  SingleByteCharacters single_byte_{};
  State state_ = State::ground;
  // The bytes of a short token that has begun but not ended, parsed again
  // with what comes next.
  std::string held_;
  // The string being read (or skipped): its start byte, its payload, and
  // how much of it has been skipped. An ESC at the end of a read, which may
  // begin its ST, is held like a short token.
  char string_start_ = 0;
  std::string string_payload_;
  std::size_t string_skipped_ = 0;
  std::size_t intermediates_skipped_ = 0;
};

}  // namespace tally
