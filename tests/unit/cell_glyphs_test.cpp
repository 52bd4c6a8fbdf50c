/*
 * Checks which bytes stand for each of the 256 code page 437 codes on terminals of different
 * codesets. By default a code is sent as UTF-8; for another codeset the table is built from a
 * function giving the locale's bytes for a character, the terminal's line-drawing list and the two
 * strings that switch that set on and off. The choice falls first on the locale's own character,
 * then on the line-drawing set, then on an ASCII look-alike, and it must not yield a control byte.
 */
#include "vt/cell_glyphs.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"

namespace tally {
namespace {

// ISO-8859-1: the first 256 code points, one byte each.
std::string latin_1(char32_t code_point) {
  // An empty string tells the table that the codeset lacks the character, which sends the choice
  // on to the next source.
  if (code_point >= 0x100) return {};
  return std::string(1, static_cast<char>(code_point));
}

// The VT100's line-drawing set as most entries list it.
constexpr const char* vt100_acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(CellGlyphs, ByDefaultEveryCodeIsItsUtf8Form) {
  const CellGlyphs glyphs;
  EXPECT_FALSE(glyphs.uses_line_drawing());
  // The counter is an int because an unsigned char could not reach 256 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    EXPECT_EQ(glyphs.bytes(c), cp437_to_utf8(c)) << code;
    EXPECT_FALSE(glyphs.in_line_drawing(c)) << code;
  }
}

TEST(CellGlyphs, InLatin1TheLocalesOwnThenTheLineDrawingSetThenAscii) {
  const CellGlyphs glyphs = CellGlyphs::for_codeset(latin_1, vt100_acsc, "\x1b(0", "\x1b(B");
  ASSERT_TRUE(glyphs.uses_line_drawing());
  EXPECT_EQ(glyphs.line_drawing_on(), "\x1b(0");
  EXPECT_EQ(glyphs.line_drawing_off(), "\x1b(B");
  const struct {
    unsigned char code;
    const char* bytes;
    bool line_drawing;
    const char* what;
  } cases[] = {
      {'A', "A", false, "ASCII as it is"},
      {0x82, "\xE9", false, "é: Latin-1 has it"},
      {0xF8, "\xB0", false, "°: Latin-1's own, before the set's degree sign"},
      {0x9C, "\xA3", false, "£"},
      {0xFF, " ", false, "the no-break space as a space"},
      {0x00, " ", false, "code 0 blank"},
      {0xDA, "l", true, "┌ top left corner"},
      {0xBF, "k", true, "┐ top right corner: its UTF-8 form holds 0x90, a DCS"},
      {0xC0, "m", true, "└"},
      {0xD9, "j", true, "┘"},
      {0xC4, "q", true, "─"},
      {0xB3, "x", true, "│"},
      {0xC5, "n", true, "┼"},
      {0xCD, "q", true, "═ drawn single"},
      {0xBA, "x", true, "║ drawn single"},
      {0xC9, "l", true, "╔ drawn single"},
      {0xB1, "a", true, "▒ the set's checker board"},
      {0xE3, "{", true, "π: not in Latin-1, in the set"},
      {0xF3, "y", true, "≤"},
      {0xDB, "#", false, "█: the entry lists no block"},
      {0x7F, "^", false, "⌂: nowhere, a look-alike"},
      {0x01, "o", false, "☺: a look-alike"},
      {0xE0, "a", false, "α: a look-alike"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glyphs.bytes(c.code), c.bytes) << c.what;
    // The flag matters as much as the byte: "l" is a corner only while the line-drawing set is on,
    // and otherwise shows as the letter.
    EXPECT_EQ(glyphs.in_line_drawing(c.code), c.line_drawing) << c.what;
  }
}

TEST(CellGlyphs, OutsideUtf8NoCodeGivesAControlByte) {
  // KOI8-R's box drawing lies from 0x80: those bytes are C1 controls to a
  // terminal, so the set draws the boxes instead.
  auto koi8_like = [](char32_t code_point) -> std::string {
    // The four bytes returned here all lie in 0x80 to 0x9F, so a table that took the locale's
    // answer unchecked would send controls.
    if (code_point == 0x2500) return "\x80";
    if (code_point == 0x250C) return "\x82";
    if (code_point == 0x00B0) return "\x9C";
    if (code_point == 0x00F7) return "\x9F";
    return latin_1(code_point);
  };
  for (const char* acsc : {vt100_acsc, ""}) {
    const CellGlyphs glyphs = CellGlyphs::for_codeset(koi8_like, acsc, "\x1b(0", "\x1b(B");
    for (int code = 0; code < 256; ++code) {
      const std::string& bytes = glyphs.bytes(static_cast<unsigned char>(code));
      ASSERT_EQ(bytes.size(), 1u) << code << ": one byte for one cell";
      const auto byte = static_cast<unsigned char>(bytes[0]);
      // Accepts 0x20 to 0x7E and 0xA0 to 0xFF, which leaves out the C0 controls, DEL and the C1
      // controls.
      EXPECT_TRUE(byte >= 0x20 && !(byte >= 0x7F && byte <= 0x9F)) << code << " gives " << int{byte};
    }
    // With the set listed, the refused locale byte gives way to the set's line; with an empty list
    // it falls through to the ASCII dash.
    EXPECT_EQ(glyphs.bytes(0xC4), *acsc ? "q" : "-");
    EXPECT_EQ(glyphs.bytes(0xF8), *acsc ? "f" : "o");
  }
}

TEST(CellGlyphs, WithoutTheSetBoxesAreAsciiLookAlikes) {
  // An empty list and empty switch strings leave two sources, so é still comes from Latin-1 as
  // 0xE9 while the boxes become ASCII.
  const CellGlyphs glyphs = CellGlyphs::for_codeset(latin_1, "", "", "");
  EXPECT_FALSE(glyphs.uses_line_drawing());
  const struct {
    unsigned char code;
    const char* bytes;
  } cases[] = {{0xDA, "+"}, {0xBF, "+"}, {0xC4, "-"}, {0xCD, "="}, {0xB3, "|"},
               {0xBA, "|"}, {0xC5, "+"}, {0xB0, "#"}, {0xDB, "#"}, {0x82, "\xE9"}};
  for (const auto& c : cases) EXPECT_EQ(glyphs.bytes(c.code), c.bytes) << int{c.code};
  // An entry with acsc but no way to switch to it: the same.
  EXPECT_FALSE(CellGlyphs::for_codeset(latin_1, vt100_acsc, "", "").uses_line_drawing());
}

}  // namespace
}  // namespace tally
