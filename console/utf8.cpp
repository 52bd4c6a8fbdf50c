/*
 * Decodes one character in a single pass: the lead byte fixes the length and the second byte's
 * range, so the finished code point needs no check of its own.
 */
#include "console/utf8.h"

namespace tally {

Utf8Character decode_utf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {Utf8Read::character, lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  // Bounds of the second byte that rule out overlong forms, surrogates and
  // code points beyond U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 could only begin overlong forms, so they fall through to malformed.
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
    return {Utf8Read::malformed, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return {Utf8Read::cut_off, 0, i};
    const auto byte = static_cast<unsigned char>(text[at + i]);
    const bool in_range = i == 1 ? (byte >= low && byte <= high) : (byte & 0xC0) == 0x80;
    // The breaking byte is not counted: E2 41 gives length 1, leaving 41 to be read next.
    if (!in_range) return {Utf8Read::malformed, 0, i};
    // E2 82 AC grows from 0x2 through 0x82 to 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  return {Utf8Read::character, code_point, length};
}

}  // namespace tally
