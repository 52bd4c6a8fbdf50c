// Code page 437, the PC's character set, and its Unicode forms: cells hold
// CP437 codes, the terminal shows and sends Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tally {

// The Unicode code point of every CP437 code, the glyphs of the control
// codes 1..31 and of 127 included. Code 0 has no glyph and shows as a space;
// 255 is the no-break space.
extern const std::array<char32_t, 256> cp437_code_points;

// The upper half block, which raysweep's cells in a terminal are drawn with.
inline constexpr unsigned char cp437_upper_half_block = 223;

// The UTF-8 bytes that show a cell code on the terminal. Precomputed: the
// presenter calls this for every changed cell. Codes 0 and 255 give a plain
// space, and no code ever gives a control byte.
std::string_view cp437_to_utf8(unsigned char code);

// The CP437 code of a Unicode character, for decoding what is typed; nothing
// when code page 437 has no such character. The space gives 32, never 0.
std::optional<unsigned char> unicode_to_cp437(char32_t code_point);

// The character keys that typed UTF-8 text gives, one CP437 code a key:
// each character the code page has, from the space up. Control codes (an
// ESC among them) type no key, nor do the glyphs below 32 (a typed heart
// is code 3, which is Ctrl+C's); a malformed character is dropped up to the
// byte that breaks it, which starts afresh.
std::string utf8_to_cp437_keys(std::string_view utf8);

}  // namespace tally
