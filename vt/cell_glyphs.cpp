#include "vt/cell_glyphs.h"

#include "console/cp437.h"

namespace tally {

namespace {

// Code page 437 from 0x80, and below 0x20, by look.
constexpr std::string_view upper_half_look_alikes =
    "CueaaaaceeeiiiAA"   // 0x80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"   // 0x90: É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--%%!<>"   // 0xa0: á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "###|++++++|+++++"   // 0xb0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"   // 0xc0: └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#####"   // 0xd0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "aBGpSsutFTOd8fen"   // 0xe0: α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><()/=o..vn2# ";  // 0xf0: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ (no-break space)
constexpr std::string_view control_look_alikes =
    " oo****o#o#mfdd*"   // 0x00: (blank) ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    "><|!PS-|^v><L-^v";  // 0x10: ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼

// The box drawing from 0xb3 to 0xda as VT100 line characters: x vertical,
// q horizontal, l m k j the corners (top left, bottom left, top right,
// bottom right), t u v w the tees (pointing right, left, up, down), n the
// cross.
constexpr std::string_view box_line_drawing =
    "xuuukkuxkjjjk"      // 0xb3: │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "mvwtqnttmlvwtqnv"   // 0xc0: └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "vwwmmllnnjl";       // 0xd0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌

bool printable_ascii(char32_t code_point) { return code_point >= 0x20 && code_point < 0x7F; }

// Bytes a terminal may be sent as text: no control, C0 or C1, and no DEL.
bool plain_text(std::string_view bytes) {
  if (bytes.empty()) return false;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || (value >= 0x7F && value <= 0x9F)) return false;
  }
  return true;
}

}  // namespace

char vt100_line_drawing_for(unsigned char code) {
  if (code >= 0xB3 && code <= 0xDA) return box_line_drawing[code - 0xB3];
  switch (code) {
    case 0x04: return '`';  // ♦
    case 0x07: return '~';  // •
    case 0x10: return '+';  // ►
    case 0x11: return ',';  // ◄
    case 0x18: return '-';  // ↑
    case 0x19: return '.';  // ↓
    case 0x1A: return '+';  // →
    case 0x1B: return ',';  // ←
    case 0x1E: return '-';  // ▲
    case 0x1F: return '.';  // ▼
    case 0x9C: return '}';  // £
    case 0xB0:              // ░
    case 0xB1:              // ▒
    case 0xB2: return 'a';  // ▓
    case 0xDB: return '0';  // █
    case 0xE3: return '{';  // π
    case 0xF1: return 'g';  // ±
    case 0xF2: return 'z';  // ≥
    case 0xF3: return 'y';  // ≤
    case 0xF8: return 'f';  // °
    case 0xF9:              // ∙
    case 0xFA: return '~';  // ·
    default: return 0;
  }
}

char ascii_look_alike(unsigned char code) {
  if (code >= 0x80) return upper_half_look_alikes[code - 0x80];
  if (code < 0x20) return control_look_alikes[code];
  if (code == 0x7F) return '^';  // ⌂
  return static_cast<char>(code);
}

CellGlyphs::CellGlyphs() {
  for (int code = 0; code < 256; ++code)
    bytes_[static_cast<std::size_t>(code)] = cp437_to_utf8(static_cast<unsigned char>(code));
}

CellGlyphs CellGlyphs::for_codeset(const std::function<std::string(char32_t)>& encode,
                                   std::string_view acsc, std::string_view line_drawing_on,
                                   std::string_view line_drawing_off) {
  CellGlyphs glyphs;
  const bool has_set = !acsc.empty() && !line_drawing_on.empty() && !line_drawing_off.empty();
  // The byte the entry draws a VT100 line character with, or 0.
  auto drawn_with = [&](char line_character) -> char {
    for (std::size_t at = 0; has_set && at + 1 < acsc.size(); at += 2)
      if (acsc[at] == line_character) return acsc[at + 1];
    return 0;
  };
  bool set_used = false;
  for (int value = 0; value < 256; ++value) {
    const auto code = static_cast<unsigned char>(value);
    const auto index = static_cast<std::size_t>(value);
    // What the cell shows in UTF-8: a no-break space and code 0 as a space.
    const std::string_view utf8 = cp437_to_utf8(code);
    const char32_t code_point = utf8 == " " ? char32_t{' '} : cp437_code_points[index];
    if (printable_ascii(code_point)) {
      glyphs.bytes_[index] = std::string(1, static_cast<char>(code_point));
      continue;
    }
    const std::string own = encode(code_point);
    if (plain_text(own)) {
      glyphs.bytes_[index] = own;
      continue;
    }
    const char line_character = vt100_line_drawing_for(code);
    const char drawn = line_character != 0 ? drawn_with(line_character) : 0;
    if (drawn != 0 && plain_text(std::string_view(&drawn, 1))) {
      glyphs.bytes_[index] = std::string(1, drawn);
      glyphs.in_line_drawing_[index] = true;
      set_used = true;
      continue;
    }
    glyphs.bytes_[index] = std::string(1, ascii_look_alike(code));
  }
  // Not one character in the set: it is never switched.
  if (set_used) {
    glyphs.line_drawing_on_ = std::string(line_drawing_on);
    glyphs.line_drawing_off_ = std::string(line_drawing_off);
  }
  return glyphs;
}

}  // namespace tally
