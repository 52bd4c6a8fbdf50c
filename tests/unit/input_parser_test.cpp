// The parser alone: the tokens a terminal's bytes are cut into, before any
// meaning is given to them. The forms are ECMA-48's: CSI, then an optional
// private marker (< = > ?), parameter bytes, intermediate bytes, a final
// byte; strings from ESC P, _, ], X or ^ to ST (ESC \), or BEL after ESC ].
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vt/input_parser.h"

namespace tally {
namespace {

// A token copied into members of its own, so that it can be kept after the parser's callback
// returns and compared whole. The members after code have defaults, so a table row states only
// what differs from them: {csi, 'A'} also expects no marker, no numbers, no intermediates and an
// empty payload.
struct Seen {
  TokenKind kind;
  char32_t code;
  char marker = 0;
  std::vector<int> numbers = {};
  // Expected false in two rows below, for the sub-parameter in 1:5 and for the number held at
  // SequenceParameters::largest; the numbers are listed all the same.
  bool plain = true;
  std::string intermediates = {};
  std::string payload = {};
  friend bool operator==(const Seen&, const Seen&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Seen's namespace;
// without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  // The cast is needed because C++20 deletes the char32_t overload for a char stream. A marker of
  // 0 prints as '0', which keeps a NUL out of the message.
  out << "{kind " << static_cast<int>(seen.kind) << ", code " << static_cast<unsigned>(seen.code)
      << ", marker " << (seen.marker ? seen.marker : '0') << ", numbers";
  for (const int number : seen.numbers) out << ' ' << number;
  return out << (seen.plain ? ", plain" : ", not plain") << ", intermediates \""
             << seen.intermediates << "\", payload of " << seen.payload.size() << "}";
}

std::vector<Seen> tokens_of(const std::string& bytes, InputMode mode) {
  InputParser parser;
  // Set before any byte is fed, since the mode decides how ESC P is cut: a pair of its own with
  // keys, the start of a string with keys_and_answers.
  parser.set_mode(mode);
  std::vector<Seen> seen;
  const auto note = [&](const InputToken& token) {
    seen.push_back({token.kind, token.code, token.marker, token.parameters.numbers,
                    token.parameters.plain, token.intermediates, token.payload});
  };
  parser.feed(bytes, note);
  // Stands for the silence after the last byte. The rows "\x1b" and "\x1bO" get their token only
  // here, as until then more bytes could follow.
  parser.settle(note);
  return seen;
}

TEST(InputParser, CutsBytesIntoTokens) {
  using enum TokenKind;
  const struct {
    const char* what;
    // Built from a literal, so it would end at a NUL. A hex escape also takes in every hex digit
    // after it: ESC before a letter from a to f needs two literals.
    std::string bytes;
    InputMode mode;
    std::vector<Seen> tokens;
  } cases[] = {
      {"a letter and a control byte", "a\r", InputMode::keys, {{byte, 'a'}, {byte, '\r'}}},
      {"a UTF-8 character", "\xc3\xa9", InputMode::keys, {{character, 0xE9}}},
      {"ESC and a letter", "\x1bq", InputMode::keys, {{escape_and_byte, 'q'}}},
      {"ESC before a control byte", "\x1b\r", InputMode::keys, {{escape, 0x1B}, {byte, '\r'}}},
      {"ESC alone, settled", "\x1b", InputMode::keys, {{escape, 0x1B}}},
      {"CSI with two numbers", "\x1b[1;5D", InputMode::keys, {{csi, 'D', 0, {1, 5}}}},
      {"an empty field is 0", "\x1b[;5H", InputMode::keys, {{csi, 'H', 0, {0, 5}}}},
      {"no parameters at all", "\x1b[A", InputMode::keys, {{csi, 'A', 0, {}}}},
      {"a private marker", "\x1b[?62;4;22c", InputMode::keys, {{csi, 'c', '?', {62, 4, 22}}}},
      {"the SGR mouse marker", "\x1b[<0;5;7M", InputMode::keys, {{csi, 'M', '<', {0, 5, 7}}}},
      {"a sub-parameter", "\x1b[1:5A", InputMode::keys, {{csi, 'A', 0, {1, 5}, false}}},
      {"an intermediate byte", "\x1b[2 q", InputMode::keys, {{csi, 'q', 0, {2}, true, " "}}},
      {"a number past the largest", "\x1b[9999999t", InputMode::keys,
       {{csi, 't', 0, {SequenceParameters::largest}, false}}},
      {"rxvt's $ as a final byte", "\x1b[2$", InputMode::keys, {{csi, '$', 0, {2}}}},
      {"SS3 with a modifier", "\x1bO5P", InputMode::keys, {{ss3, 'P', 0, {5}}}},
      {"ESC O and silence", "\x1bO", InputMode::keys, {{escape_and_byte, 'O'}}},
      {"the Linux console's F1", "\x1b[[A", InputMode::keys, {{linux_function, 'A'}}},
      {"an X10 mouse report", "\x1b[M !!", InputMode::keys, {{x10_mouse, 'M'}}},
      {"a DCS outside a window", "\x1bP1$r\x1b\\", InputMode::keys,
       {{escape_and_byte, 'P'}, {byte, '1'}, {byte, '$'}, {byte, 'r'}, {escape_and_byte, '\\'}}},
      {"a DCS inside one", "\x1bP1$r2 q\x1b\\", InputMode::keys_and_answers,
       {{string, 'P', 0, {}, true, {}, "1$r2 q"}}},
      {"an APC inside one", "\x1b_Gi=31;OK\x1b\\", InputMode::keys_and_answers,
       {{string, '_', 0, {}, true, {}, "Gi=31;OK"}}},
      {"an OSC ended by BEL", "\x1b]11;rgb:0/0/0\a", InputMode::keys_and_answers,
       {{string, ']', 0, {}, true, {}, "11;rgb:0/0/0"}}},
      {"a DCS ends at ST, not at BEL", "\x1bPa\ab\x1b\\", InputMode::keys_and_answers,
       {{string, 'P', 0, {}, true, {}, "a\ab"}}},
  };
  // Vectors compare by length too, so a surplus or missing token fails the row as a wrong one
  // does.
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.bytes, c.mode), c.tokens) << c.what;
}

TEST(InputParser, PendsWhileATokenIsIncomplete) {
  // Each start stops short of its end: "\xe2\x88" is two bytes of a three-byte character, "\x1b[M
  // " has one of a mouse report's three. Settle is not called, as silence would end the wait.
  for (const std::string_view start : {"\x1b", "\x1b[", "\x1b[1;", "\xe2\x88", "\x1b[M "}) {
    InputParser parser;
    std::vector<Seen> seen;
    parser.feed(start, [&](const InputToken& token) { seen.push_back({token.kind, token.code}); });
    EXPECT_TRUE(parser.pending()) << start.size() << " bytes";
    EXPECT_TRUE(seen.empty());
  }
  InputParser in_a_window;
  in_a_window.set_mode(InputMode::keys_and_answers);
  in_a_window.feed("\x1b_Gi=31", [](const InputToken&) { ADD_FAILURE() << "a token too soon"; });
  EXPECT_TRUE(in_a_window.pending()) << "a string waits for its ST";
}

// A single-byte codeset's keys: ISO-8859-1's characters for bytes 0xA0 to
// 0xFF, but byte 0xAD (the soft hyphen) made "none" to show a gap.
SingleByteCharacters latin_1_with_a_gap() {
  SingleByteCharacters characters{};
  // Index 0 stands for byte 0xA0, so byte 0xE9 is entry 73 and holds U+00E9.
  for (std::size_t at = 0; at < characters.size(); ++at)
    characters[at] = static_cast<char32_t>(first_codeset_character_byte + at);
  // Entry 13; a 0 here means the byte yields no token, which the "\xad" row checks.
  characters[0xAD - first_codeset_character_byte] = 0;
  return characters;
}

TEST(InputParser, InASingleByteCodesetEachHighByteIsItsCharacter) {
  using enum TokenKind;
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Seen> tokens;
  } cases[] = {
      {"é", "\xe9", {{character, 0xE9}}},
      {"among ASCII", "a\xfc\r", {{byte, 'a'}, {character, 0xFC}, {byte, '\r'}}},
      {"the first and the last", "\xa0\xff", {{character, 0xA0}, {character, 0xFF}}},
      {"C1 controls give nothing", "\x85\x9b\x80\x9f", {}},
      {"a byte the codeset has no character for", "\xad", {}},
      {"UTF-8's é is two characters here", "\xc3\xa9", {{character, 0xC3}, {character, 0xA9}}},
      {"ESC before one", "\x1b\xe9", {{escape, 0x1B}, {character, 0xE9}}},
      {"a sequence after one", "\xf1\x1b[A", {{character, 0xF1}, {csi, 'A'}}},
  };
  for (const auto& c : cases) {
    InputParser parser;
    // Comes before feed: without a codeset the parser reads UTF-8, and "\xc3\xa9" would be the one
    // character U+00E9 instead of two.
    parser.read_single_byte_codeset(latin_1_with_a_gap());
    std::vector<Seen> seen;
    parser.feed(c.bytes, [&](const InputToken& token) {
      seen.push_back({token.kind, token.code, token.marker, token.parameters.numbers,
                      token.parameters.plain, token.intermediates, token.payload});
    });
    // One byte a character: nothing waits for more.
    EXPECT_FALSE(parser.pending()) << c.what;
    EXPECT_EQ(seen, c.tokens) << c.what;
  }
}

}  // namespace
}  // namespace tally
