/*
 * Compares the display texts of numbers with fixed tables: singles through format_number, 16-bit
 * integers through format_integer, and 32-bit values as hexadecimal and octal. Decimal texts start
 * with a minus sign or a space and end with a space, while the radix texts have neither. A sweep
 * over positive singles adds limits on the length that the tables alone could not show.
 */
#include "numeric/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace tally {
namespace {

// Builds a single from its exact bits, for values such as negative zero or the smallest denormal
// where a decimal literal would be less plain.
float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct DisplayCase {
  const char* description;
  float value;
  const char* text;
};

// At most seven digits are shown. Whole numbers change to an exponent from 10000000 on. A fraction
// stays plain while its last digit is at the 7th place or before: .012345 needs six places, but
// 0.01234567 needs eight and becomes 1.234567E-02.
TEST(FormatNumber, DisplayTable) {
  const DisplayCase cases[] = {
      {"0", 0.0f, " 0 "},
      {"negative zero", from_bits(0x80000000u), " 0 "},
      {"5", 5.0f, " 5 "},
      {"-5", -5.0f, "-5 "},
      {"0.5", 0.5f, " .5 "},
      {"-0.5", -0.5f, "-.5 "},
      {"0.1", 0.1f, " .1 "},
      {"1/3", 1.0f / 3.0f, " .3333333 "},
      {"2/3", 2.0f / 3.0f, " .6666667 "},
      {"123.456", 123.456f, " 123.456 "},
      {"123456.25 exact", 123456.25f, " 123456.3 "},
      {"1234567.5 exact", 1234567.5f, " 1234568 "},
      {"9999999", 9999999.0f, " 9999999 "},
      {"10000000", 10000000.0f, " 1E+07 "},
      {"12345678", 12345678.0f, " 1.234568E+07 "},
      {"99999992", 99999992.0f, " 9.999999E+07 "},
      {"0.1234567", 0.1234567f, " .1234567 "},
      {"0.012345", 0.012345f, " .012345 "},
      {"0.01234567", 0.01234567f, " 1.234567E-02 "},
      {"0.0099999998, seven nines carried", 0.0099999998f, " .01 "},
      {"0.000123", 0.000123f, " .000123 "},
      {"1E-07", 1e-07f, " .0000001 "},
      {"1.5E-07", 1.5e-07f, " 1.5E-07 "},
      {"1E-08", 1e-08f, " 1E-08 "},
      {"3.141593", from_bits(0x40490FDCu), " 3.141593 "},
      {"largest single", from_bits(0x7F7FFFFFu), " 3.402823E+38 "},
      {"minus the largest single", from_bits(0xFF7FFFFFu), "-3.402823E+38 "},
      {"smallest normal", from_bits(0x00800000u), " 1.175494E-38 "},
      {"smallest denormal", from_bits(0x00000001u), " 1.401298E-45 "},
  };
  for (const DisplayCase& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.description;
}

TEST(FormatNumber, FurtherStatedConsequences) {
  const DisplayCase cases[] = {
      {"16777216", 16777216.0f, " 1.677722E+07 "},
      {"whole with zeros, no point", 1234000.0f, " 1234000 "},
      {"ten million negative", -1e7f, "-1E+07 "},
      {"longest text", -1.234567e-38f, "-1.234567E-38 "},
      {"one", 1.0f, " 1 "},
      {"exponent of two digits", 1e10f, " 1E+10 "},
      {"last digit at the 7th place", 0.0000012f, " .0000012 "},
      {"last digit at the 8th place", 0.00000123f, " 1.23E-06 "},
      {"half up at the 8th digit", 1.2345675f, " 1.234568 "},
      {"negative fraction", -0.25f, "-.25 "},
  };
  for (const DisplayCase& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.description;
}

// The patterns run from zero to just below infinity, so no sign bit is set and the first character
// must be a space. The shortest text is " 0 " with 3 characters; a space, 1.234567, E-38 and a
// space make 14.
TEST(FormatNumber, LengthStaysWithinThreeToFourteen) {
  for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 0x00012345u) {
    const Text text = format_number(from_bits(bits));
    EXPECT_GE(text.size(), 3u);
    EXPECT_LE(text.size(), 14u) << text;
    EXPECT_EQ(text.front(), ' ');
    EXPECT_EQ(text.back(), ' ');
  }
}

// -32768 has no positive counterpart in 16 bits, so negating it in that type to get its digits
// would not work.
TEST(FormatInteger, SignDigitsSpace) {
  const struct {
    std::int16_t value;
    const char* text;
  } cases[] = {{0, " 0 "}, {5, " 5 "}, {-5, "-5 "}, {32767, " 32767 "}, {-32768, "-32768 "}};
  for (const auto& c : cases) EXPECT_EQ(format_integer(c.value), c.text) << c.value;
}

// Negative values show their 32-bit two's complement pattern, so -1 gives eight F digits. In octal
// the 32 bits need 11 digits, the first covering just two bits, hence the leading 3. Positive
// values get no leading zeros.
TEST(RadixTexts, HexadecimalAndOctalOfTheBitPattern) {
  const struct {
    std::int32_t value;
    const char* hex;
    const char* octal;
  } cases[] = {
      {0, "0", "0"},
      {8, "8", "10"},
      {10, "A", "12"},
      {255, "FF", "377"},
      {65534, "FFFE", "177776"},
      {-1, "FFFFFFFF", "37777777777"},
      {-32767, "FFFF8001", "37777700001"},
      {-32768, "FFFF8000", "37777700000"},
      {std::numeric_limits<std::int32_t>::min(), "80000000", "20000000000"},
      {std::numeric_limits<std::int32_t>::max(), "7FFFFFFF", "17777777777"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_hex_text(c.value), c.hex) << c.value;
    EXPECT_EQ(to_octal_text(c.value), c.octal) << c.value;
  }
}

}  // namespace
}  // namespace tally
