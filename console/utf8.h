// UTF-8 read one character at a time, validated once for every reader:
// typed text from the terminal and from the window and the page alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace tally {

enum class Utf8Read {
  character,  // a whole, well-formed character (an ASCII byte included)
  malformed,  // no character: dropped up to the byte that breaks it
  cut_off,    // well-formed so far, but the text ends before the character does
};

struct Utf8Character {
  Utf8Read read = Utf8Read::malformed;
  char32_t code_point = 0;  // character: the code point
  // character: its bytes; malformed: the bytes to drop (the byte that breaks
  // it starts afresh); cut_off: the bytes there are.
  std::size_t length = 0;
};

// The character that starts at text[at] (at < text.size()). Overlong
// forms, surrogates, code points past U+10FFFF, stray continuation bytes and
// bytes UTF-8 never uses are malformed.
Utf8Character decode_utf8(std::string_view text, std::size_t at);

}  // namespace tally
