/*
 * Checks the code page 437 conversions: code to UTF-8, code to Unicode code point, code point back
 * to code, and typed UTF-8 to key codes. The tests with literal glyphs catch a wrong entry, while
 * the sweeps over code ranges catch control bytes, repeated characters and lookups that do not
 * round trip. The ends of the table need care: codes 0 and 255 both go out as a plain space, yet
 * looking up a space gives 32 and looking up U+00A0 gives 255.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/cp437.h"

namespace tally {
namespace {

// The glyphs of a run of codes, one after the other, as the terminal gets them.
std::string glyphs_of(int first, int last) {
  std::string out;
  // Both ends are included. The counter is an int because an unsigned char would wrap from 255 to
  // 0 and never pass a `last` of 255.
  for (int code = first; code <= last; ++code) out += cp437_to_utf8(static_cast<unsigned char>(code));
  return out;
}

TEST(Cp437, NamedGlyphsHaveTheirUnicodeForms) {
  // Each row ties three views of one glyph together: code 251 must give U+221A from the table and
  // the bytes E2 88 9A as UTF-8, and U+221A must lead back to 251.
  const struct {
    int code;
    char32_t code_point;
    const char* utf8;
  } glyphs[] = {
      {179, 0x2502, "│"}, {191, 0x2510, "┐"}, {192, 0x2514, "└"}, {196, 0x2500, "─"},
      {205, 0x2550, "═"}, {217, 0x2518, "┘"}, {218, 0x250C, "┌"}, {251, 0x221A, "√"},
      {130, 0x00E9, "é"}, {1, 0x263A, "☺"},   {127, 0x2302, "⌂"}, {176, 0x2591, "░"},
      {219, 0x2588, "█"}, {227, 0x03C0, "π"}, {241, 0x00B1, "±"}, {248, 0x00B0, "°"},
  };
  for (const auto& glyph : glyphs) {
    const auto code = static_cast<unsigned char>(glyph.code);
    EXPECT_EQ(cp437_code_points[code], glyph.code_point) << "code " << glyph.code;
    EXPECT_EQ(cp437_to_utf8(code), glyph.utf8) << "code " << glyph.code;
    EXPECT_EQ(unicode_to_cp437(glyph.code_point), code) << "code " << glyph.code;
  }
}

TEST(Cp437, ControlCodesAndTheHouseShowThePcGlyphs) {
  EXPECT_EQ(glyphs_of(1, 31), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
  EXPECT_EQ(glyphs_of(127, 127), "⌂");
}

TEST(Cp437, UpperHalfIsCodePage437) {
  EXPECT_EQ(glyphs_of(128, 254),
            "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
            "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■");
}

TEST(Cp437, PrintableAsciiIsItself) {
  for (int code = 32; code <= 126; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    EXPECT_EQ(cp437_to_utf8(byte), std::string(1, static_cast<char>(code))) << "code " << code;
    EXPECT_EQ(cp437_code_points[byte], static_cast<char32_t>(code)) << "code " << code;
  }
}

TEST(Cp437, CodesZeroAndTwoHundredFiftyFiveShowAsASpace) {
  EXPECT_EQ(cp437_to_utf8(0), " ");
  // The bytes sent are not the encoding of the character that looks up as 255: U+00A0 would be C2
  // A0 in UTF-8.
  EXPECT_EQ(cp437_to_utf8(255), " ");
}

TEST(Cp437, NoCodeGoesOutAsAControlByte) {
  for (int code = 0; code <= 255; ++code) {
    const std::string_view utf8 = cp437_to_utf8(static_cast<unsigned char>(code));
    // The loop below would pass without checking anything on an empty text, so emptiness has to
    // fail first.
    ASSERT_FALSE(utf8.empty()) << "code " << code;
    for (const char byte : utf8) {
      // Where char is signed, a lead byte such as 0xE2 is negative and would fail the comparison
      // with 0x20 without this cast.
      const auto value = static_cast<unsigned char>(byte);
      EXPECT_TRUE(value >= 0x20 && value != 0x7F) << "code " << code << " sends byte " << int(value);
    }
  }
}

TEST(Cp437, TableIsABijectionOnOneToTwoHundredFiftyFour) {
  std::set<char32_t> seen;
  for (int code = 1; code <= 254; ++code) {
    const char32_t code_point = cp437_code_points[static_cast<unsigned char>(code)];
    EXPECT_TRUE(seen.insert(code_point).second) << "code " << code << " repeats a character";
    EXPECT_FALSE(code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0))
        << "code " << code << " maps to a control character";
  }
  EXPECT_EQ(seen.size(), 254u);
}

TEST(Cp437, ReverseLookupRoundTrips) {
  // Code 0 is left out because it cannot come back: a space looks up as 32 and U+0000 has no code.
  for (int code = 1; code <= 255; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    EXPECT_EQ(unicode_to_cp437(cp437_code_points[byte]), byte) << "code " << code;
  }
  EXPECT_EQ(unicode_to_cp437(U' '), 32) << "the space is 32, not the blank of code 0";
  EXPECT_EQ(unicode_to_cp437(0x00A0), 255) << "no-break space";
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoCode) {
  // The control characters are here because their codes show pictures instead: code 7 stands for
  // the bullet, so U+0007 itself must find nothing. U+2503 is a near miss, the heavy form of
  // U+2502 (code 179).
  for (const char32_t code_point : {char32_t{0x20AC} /* euro */, char32_t{0x1F600} /* emoji */,
                                    char32_t{0x0000}, char32_t{0x0007}, char32_t{0x007F},
                                    char32_t{0x0080}, char32_t{0x00C0} /* À */, char32_t{0x2503}}) {
    EXPECT_EQ(unicode_to_cp437(code_point), std::nullopt) << "U+" << std::hex << int(code_point);
  }
}

// What typed UTF-8 gives as keys: one CP437 code a character the code page
// has, from the space up; nothing for control codes, for the glyphs that
// share codes with control keys, for characters the code page lacks, or for
// malformed UTF-8 (up to the byte that breaks it).
TEST(Cp437, TypedUtf8GivesTheCharacterKeysOfTheCodePage) {
  // For example, C3 A9 is U+00E9, code 130, hence the key 0x82. In the overlong case the one slash
  // expected is the plain one that follows, not a decoded C0 AF.
  const struct {
    const char* name;
    std::string utf8;
    std::string keys;
  } cases[] = {
      {"ASCII as itself", "q 1,", "q 1,"},
      {"e acute, pound, the block", "\xC3\xA9\xC2\xA3\xE2\x96\x88", "\x82\x9C\xDB"},
      {"the no-break space", "\xC2\xA0", "\xFF"},
      {"control codes", "a\x1b\r\tb\x7F\x01", "ab"},
      {"a heart (code 3, Ctrl+C's) and a section sign (code 21)", "\xE2\x99\xA5\xC2\xA7", ""},
      {"the euro and an emoji, which the code page lacks", "\xE2\x82\xAC\xF0\x9F\x98\x80x", "x"},
      {"a stray continuation byte", "\x80" "a", "a"},
      {"a character cut off by a letter", "\xC3" "a", "a"},
      {"a character cut off at the end", "a\xE2\x96", "a"},
      {"an overlong form of the slash", "\xC0\xAF/", "/"},
      {"a surrogate", "\xED\xA0\x80z", "z"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_cp437_keys(c.utf8), c.keys) << c.name;
}

}  // namespace
}  // namespace tally
