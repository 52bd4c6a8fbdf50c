#include "console/cp437.h"

#include <cstddef>

namespace tally {

// clang-format off
constexpr std::array<char32_t, 256> cp437_code_points = {
    // 0x00: no glyph (shown blank); 0x01..0x1f: the PC's glyphs for the control codes.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20..0x7e: ASCII; 0x7f: the house.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80..0xaf: accented letters, currency, punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xb0..0xdf: shades, box drawing, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xe0..0xff: Greek letters and mathematical signs; 0xff the no-break space.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

namespace {

struct Utf8Form {
  char bytes[4] = {};
  unsigned char length = 0;
};

// The glyph a cell shows. A no-break space goes out as a plain space: it
// looks the same and copies out of the terminal as what the user expects.
constexpr char32_t shown_code_point(char32_t code_point) {
  return code_point == 0x00A0 ? char32_t{0x0020} : code_point;
}

constexpr Utf8Form encode_utf8(char32_t code_point) {
  Utf8Form form;
  auto put = [&form](unsigned value) { form.bytes[form.length++] = static_cast<char>(value); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
  return form;
}

constexpr std::array<Utf8Form, 256> utf8_forms = [] {
  std::array<Utf8Form, 256> forms{};
  for (std::size_t code = 0; code < forms.size(); ++code)
    forms[code] = encode_utf8(shown_code_point(cp437_code_points[code]));
  return forms;
}();

}  // namespace

std::string_view cp437_to_utf8(unsigned char code) {
  const Utf8Form& form = utf8_forms[code];
  return std::string_view(form.bytes, form.length);
}

std::optional<unsigned char> unicode_to_cp437(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<unsigned char>(code_point);
  // Code 0 stands for "shown blank", not for a character one can type.
  for (std::size_t code = 1; code < cp437_code_points.size(); ++code)
    if (cp437_code_points[code] == code_point) return static_cast<unsigned char>(code);
  return std::nullopt;
}

namespace {

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character that starts at `at` and how many bytes it takes; no
// character (0x110000) for a malformed one, whose length then ends before
// the byte that breaks it. Overlong forms, surrogates and code points past
// U+10FFFF are malformed.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};
constexpr char32_t no_character = 0x110000;

Decoded decode_utf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's bounds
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
    return {no_character, 1};  // a stray continuation byte or one UTF-8 never uses
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return {no_character, i};
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (i == 1 ? (byte < low || byte > high) : !is_continuation(byte)) return {no_character, i};
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  return {code_point, length};
}

}  // namespace

std::string utf8_to_cp437_keys(std::string_view utf8) {
  std::string keys;
  for (std::size_t at = 0; at < utf8.size();) {
    const Decoded character = decode_utf8(utf8, at);
    at += character.length;
    if (character.code_point == no_character) continue;
    const auto code = unicode_to_cp437(character.code_point);
    if (code && *code >= 0x20) keys += static_cast<char>(*code);
  }
  return keys;
}

}  // namespace tally
