/*
 * Finds out what a codeset's upper bytes mean by having iconv convert them one at a time, and
 * gives up on the codeset if a byte proves to be part of something longer.
 */
#include "terminal/codeset_keys.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "terminal/terminal_look.h"

namespace tally {

std::optional<SingleByteCharacters> single_byte_characters(std::string_view codeset) {
  if (codeset_reads_utf8(codeset)) return std::nullopt;
  // Naming the byte order keeps iconv from putting a byte order mark before the character.
  const iconv_t converter = ::iconv_open("UTF-32LE", std::string(codeset).c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Zero-filled, so a byte with no character keeps 0.
  SingleByteCharacters characters{};
  bool single_byte = true;
  for (std::size_t at = 0; at < characters.size() && single_byte; ++at) {
    char in = static_cast<char>(first_codeset_character_byte + at);
    unsigned char out[4] = {};
    char* in_at = &in;
    std::size_t in_left = 1;
    char* out_at = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
      // EILSEQ: the codeset has no character there. EINVAL: the byte only
      // begins one, so the codeset is not single-byte.
      if (errno != EILSEQ) single_byte = false;
      continue;
    }
    if (out_left != 0) continue;  // a shift or nothing: no character
    // In ISO-8859-15 byte 0xA4 is the euro sign: iconv writes AC 20 00 00, which joins to 0x20AC.
    characters[at] = static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
                     static_cast<char32_t>(out[2]) << 16 | static_cast<char32_t>(out[3]) << 24;
  }
  ::iconv_close(converter);
  if (!single_byte) return std::nullopt;
  return characters;
}

}  // namespace tally
