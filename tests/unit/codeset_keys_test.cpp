// Keys typed in a locale whose codeset is a single-byte one: the table of
// its characters from iconv, and the keys they make.
#include "terminal/codeset_keys.h"

#include <gtest/gtest.h>

#include <deque>

#include "vt/terminal_input.h"

namespace tally {
namespace {

char32_t character_of(const SingleByteCharacters& characters, unsigned char byte) {
  return characters[byte - first_codeset_character_byte];
}

TEST(CodesetKeys, SingleByteCodesetsGiveTheirCharacters) {
  const struct {
    const char* codeset;
    unsigned char byte;
    char32_t character;
  } cases[] = {
      {"ISO-8859-1", 0xE9, U'é'},  {"ISO-8859-1", 0xA0, 0x00A0}, {"ISO-8859-1", 0xFF, U'ÿ'},
      {"ISO-8859-15", 0xA4, U'€'}, {"ISO-8859-15", 0xBD, U'œ'},  {"KOI8-R", 0xC1, U'а'},
      {"KOI8-R", 0xA0, U'═'},      {"CP1252", 0xE9, U'é'},
  };
  for (const auto& c : cases) {
    const auto characters = single_byte_characters(c.codeset);
    ASSERT_TRUE(characters.has_value()) << c.codeset;
    EXPECT_EQ(character_of(*characters, c.byte), c.character)
        << c.codeset << " byte " << static_cast<int>(c.byte);
  }
}

TEST(CodesetKeys, UnicodeAsciiMultibyteAndUnknownCodesetsGiveNoTable) {
  for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "", "EUC-JP", "GB18030", "BIG5",
                              "NO-SUCH-CODESET"})
    EXPECT_FALSE(single_byte_characters(codeset).has_value()) << codeset;
}

// From the terminal's bytes to the PC's keys: the code page 437 character
// of each typed one, none where the code page lacks it.
TEST(CodesetKeys, Latin1BytesTypeTheirCp437Keys) {
  const auto characters = single_byte_characters("ISO-8859-1");
  ASSERT_TRUE(characters.has_value());
  TerminalInput input;
  input.read_single_byte_codeset(*characters);
  std::deque<Text> keys;
  // é ü £ ñ, a C1 control, ¤ (not in code page 437), ½, then a.
  input.feed("\xe9\xfc\xa3\xf1\x85\xa4\xbd" "a", keys);
  const std::deque<Text> expected = {"\x82", "\x81", "\x9c", "\xa4", "\xab", "a"};
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace tally
