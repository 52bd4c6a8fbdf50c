/*
 * Runs parse_number over hand-written texts and compares either the double it returns or the error
 * number carried by the ProgramStop it throws. Most table rows pass through error_of, which turns
 * a stop into a plain number, and the text is then parsed again for its value once it is known not
 * to stop. The later tests turn from values to robustness: views that end in the middle of a
 * number, arbitrary bytes, and the source location a stop reports.
 */
#include "numeric/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "base/stop.h"

namespace tally {
namespace {

// 0 when the text parses, otherwise the error number of the stop.
int error_of(std::string_view text) {
  try {
    (void)parse_number(text);
  } catch (const ProgramStop& stop) {
    // The kind is checked here, so a stop of another kind fails even where the error number
    // matches. It has to be EXPECT, because gtest's ASSERT macros return void and this function
    // returns int.
    EXPECT_EQ(stop.kind, StopKind::run_time_error);
    return stop.error_number;
  }
  // Text that holds no number ends here too: "abc" parses as 0 without a stop, so 0 does not mean
  // that digits were found.
  return 0;
}

struct ValueCase {
  const char* text;
  double expected;
};

// Walks the half-open range from begin up to but not including end, so std::begin and std::end of
// a table fit directly.
void expect_values(const ValueCase* begin, const ValueCase* end) {
  for (const ValueCase* c = begin; c != end; ++c) {
    EXPECT_EQ(error_of(c->text), 0) << '"' << c->text << '"';
    // Without this guard a stop would escape from the parse below, end the test and skip the
    // remaining rows.
    if (error_of(c->text) == 0) {
      // The doubles are compared exactly, with no tolerance. Since -0.0 equals 0.0, a row such as
      // "-0" does not pin the sign of the zero.
      EXPECT_EQ(parse_number(c->text), c->expected) << '"' << c->text << '"';
    }
  }
}

TEST(ParseNumber, ExampleTable) {
  // Hexadecimal values that fit 16 bits are read as signed: &HFFFF is 65535 - 65536 = -1, while
  // &H10000 needs a 17th bit and stays 65536.
  const ValueCase cases[] = {
      {"12", 12},          {"  -1.5e3", -1500}, {"1 2 3", 123},  {"- 5", -5},        {"--5", 0},
      {"12abc", 12},       {"abc", 0},          {"", 0},         {".5", 0.5},        {"5.", 5},
      {"1.2.3", 1.2},      {"1D2", 100},        {"1E", 1},       {"1,000", 1},       {"&H1F", 31},
      {"&h1f", 31},        {"&o17", 15},        {"&17", 15},     {"&HFFFF", -1},     {"&H10000", 65536},
      {"&H", 0},           {"&", 0},            {"5%", 5},       {"&HFFFF%", -1},    {"1e39", 1e39},
  };
  expect_values(std::begin(cases), std::end(cases));
}

TEST(ParseNumber, ExampleTableErrors) {
  const struct {
    const char* text;
    // The % mark accepts whole numbers in the signed 16-bit range, so 1.5 and 40000 both give 13.
    // In "1E400%" the mismatch with the mark wins over the overflow, which alone would give 6.
    int error;
  } cases[] = {{"1.5%", 13}, {"40000%", 13}, {"1E400", 6}, {"1E400%", 13}};
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << '"' << c.text << '"';
}

TEST(ParseNumber, DecimalRules) {
  const ValueCase cases[] = {
      {" \t\n7", 7},                 // leading spaces, tabs and line feeds
      {"1\t2\r3\n4", 1234},          // blanks of every kind inside a decimal number
      {"+8", 8},                     {"+ 8", 8},
      {"-+5", 0},                    // one sign only
      {"-", 0},                      {"-0", 0},
      {"-.0", 0},                    {"-0e5", 0},
      {"1e2", 100},                  {"1E+2", 100},
      {"1e-2", 0.01},                {"1 e - 2", 0.01},
      {"2d3", 2000},                 {"2D-1", 0.2},
      {"1E+", 1},                    {"1E-", 1},
      {"1.5E1.5", 15},               // the exponent takes no point
      {".", 0},                      {"0.000125", 0.000125},
      {"00012", 12},                 {"12.e1", 120},
      {"1E0005", 100000},            {"1e-99999", 0},  // exponent capped at 32767, underflows
      {"5!", 5},                     {"5#", 5},
      {"5 !", 5},                    {"1.5#", 1.5},
  };
  expect_values(std::begin(cases), std::end(cases));
  EXPECT_EQ(error_of("1E400!x"), 6) << "! accepts and the overflow is still reported";
  EXPECT_EQ(error_of("1e99999"), 6) << "a capped exponent still overflows";
}

TEST(ParseNumber, OnlyEighteenSignificantDigitsCount) {
  // The 19th and later significant digits count as zeros.
  EXPECT_EQ(parse_number("1234567890123456789"), 1234567890123456780.0);
  // Leading zeros do not use up the 18 digits. Counting starts at the 1, so just the final 9 is
  // dropped.
  EXPECT_EQ(parse_number("0.0001234567890123456789"), 0.000123456789012345678);
  // Dropped digits before the point still count towards the size: of 22 digits 18 are kept, 10^17,
  // and the four dropped ones scale it by 10^4 to 1e21.
  EXPECT_EQ(parse_number("1000000000000000000999"), 1e21);
  // 2^53 + 1 written with 17 digits, then with nines beyond the 18th that
  // would have carried into it.
  EXPECT_EQ(parse_number("9007199254740993"), 9007199254740992.0) << "tie to even";
  EXPECT_EQ(parse_number("9007199254740993.00001"), 9007199254740992.0)
      << "the 19th to 21st digits count as zeros, which leaves the tie";
  EXPECT_EQ(parse_number("9007199254740993.01"), 9007199254740994.0) << "18 digits, above the tie";
  EXPECT_EQ(parse_number("900719925474099300999"), 900719925474099300000.0);
  EXPECT_EQ(parse_number("100000000000000000.09"), 1e17);
}

TEST(ParseNumber, DoubleLimits) {
  EXPECT_EQ(parse_number("1.7976931348623157E308"), std::numeric_limits<double>::max());
  // Rounds down to the largest double: below the midpoint to 2^1024.
  EXPECT_EQ(parse_number("1.7976931348623158E308"), std::numeric_limits<double>::max());
  // One unit more in the last digit passes the midpoint, so the value no longer rounds to the
  // largest double and the parse stops.
  EXPECT_EQ(error_of("1.7976931348623159E308"), 6);
  EXPECT_EQ(error_of("-1.8E308"), 6);
  EXPECT_EQ(parse_number("4.9406564584124654E-324"), std::numeric_limits<double>::denorm_min());
  // The smallest denormal is about 4.94E-324 and half of it about 2.47E-324. 2E-324 lies below
  // that half and becomes 0; underflow is not an error.
  EXPECT_EQ(parse_number("2E-324"), 0.0);
  EXPECT_EQ(parse_number("2.2250738585072014E-308"), std::numeric_limits<double>::min());
}

TEST(ParseNumber, HexadecimalAndOctal) {
  // Above 16 bits the sign comes from bit 31, so &HFFFFFFFF and its octal form &37777777777 are
  // both -1. Reading stops at the first character that is no digit of the base: &19 gives 1 and &8
  // gives 0. &H-8000 is -32768, not the 32768 that negating an already wrapped value would give.
  const ValueCase cases[] = {
      {"&H8000", -32768},  {"&H7FFF", 32767},       {"&HFFFFFFFF", -1},   {"&H80000000", -2147483648.0},
      {"&HfFfF", -1},      {"&O777", 511},          {"&o", 0},            {"&8", 0},
      {"&19", 1},          {"&H1G", 1},             {"&H 1F", 0},         {"&H-1", -1},
      {"&H-8000", -32768}, {"&H+10", 16},           {"&-10", -8},         {"&O-1", -1},
      {"  &H10", 16},      {"&H10 junk", 16},       {"&H-10000", -65536}, {"&37777777777", -1},
  };
  expect_values(std::begin(cases), std::end(cases));
}

TEST(ParseNumber, TypeMarks) {
  // In rows with an error the value is a filler that is not compared. A mark needs at least one
  // digit before it, so "%" and "&H%" give 13; in "&&" the first & is the prefix and the second
  // the mark. A point or an exponent also gives 13, even for a whole value such as "5.%". Parsing
  // ends at the first mark, so "5%%" is 5.
  const struct {
    const char* text;
    int error;
    double value;
  } cases[] = {
      {"32767%", 0, 32767},       {"-32768%", 0, -32768},        {"32768%", 13, 0},
      {"-32769%", 13, 0},         {"5 %", 0, 5},                 {"5.%", 13, 0},
      {"5E0%", 13, 0},            {"%", 13, 0},                  {"-%", 13, 0},
      {".%", 13, 0},              {"&H%", 13, 0},                {"&%", 13, 0},
      {"&", 0, 0},                {"&&", 13, 0},
      {"2147483647&", 0, 2147483647}, {"-2147483648&", 0, -2147483648.0},
      {"2147483648&", 13, 0},     {"1.0&", 13, 0},               {"40000&", 0, 40000},
      {"&H10000%", 13, 0},        {"&HFFFF%", 0, -1},            {"&H8000%", 0, -32768},
      // s*u beyond the signed 32-bit range
      {"&HFFFFFFFF&", 13, 0},     {"&HFFFFFFFF%", 13, 0},        {"&H80000000&", 13, 0},
      {"&H80000000%", 13, 0},
      {"&H-80000000&", 0, -2147483648.0}, {"&H7FFFFFFF&", 0, 2147483647},
      {"&H100000000&", 13, 0},    {"&H10000&", 0, 65536},        {"&H1 %", 0, 1},
      {"5%%", 0, 5},              {"5!%", 0, 5},                 {"1E400#", 6, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(c.text), c.error) << '"' << c.text << '"';
    if (c.error == 0 && error_of(c.text) == 0) {
      EXPECT_EQ(parse_number(c.text), c.value) << c.text;
    }
  }
}

TEST(ParseNumber, NeverReadsPastTheText) {
  // The characters after the view's end must play no part.
  const std::string backing = "12345E9%";
  EXPECT_EQ(parse_number(std::string_view(backing.data(), 3)), 123);
  // The view ends right after the E, so the exponent has no digits and is ignored. Reading one
  // character further would find the 9.
  EXPECT_EQ(parse_number(std::string_view(backing.data(), 6)), 12345);
  // Here the next character in the backing string is %, which after an exponent would turn the
  // result into error 13.
  EXPECT_EQ(parse_number(std::string_view(backing.data(), 7)), 12345e9);
  const std::string prefix = "&H1F";
  EXPECT_EQ(parse_number(std::string_view(prefix.data(), 1)), 0);
  EXPECT_EQ(parse_number(std::string_view(prefix.data(), 2)), 0);
  // Exactly sized heap copies, so that an address checker sees any overrun.
  for (const char* text : {"1", "-", "&", "&H", "1e", "1e-", "5%", "1 ", "."}) {
    const std::size_t length = std::char_traits<char>::length(text);
    // The block holds exactly the text's characters and no terminating zero, so code that relied
    // on a terminator would read outside it.
    const auto exact = std::make_unique<char[]>(length);
    std::char_traits<char>::copy(exact.get(), text, length);
    (void)error_of(std::string_view(exact.get(), length));
  }
}

TEST(ParseNumber, EveryByteIsSafe) {
  for (int code = 0; code < 256; ++code) {
    // Where plain char is signed, codes from 128 up become negative values, and the parser has to
    // cope with them.
    const char c = static_cast<char>(code);
    for (const std::string& text : {std::string(1, c), std::string("1") + c + "2", std::string("&H") + c,
                                    std::string("1e") + c, std::string(1, c) + "%"}) {
      const int error = error_of(text);
      // Overflow is not allowed here: with one byte after "1e" the exponent has at most one digit,
      // so 1e9 is the largest such value.
      EXPECT_TRUE(error == 0 || error == 13) << "code " << code << " error " << error;
      if (error == 0) {
        EXPECT_TRUE(std::isfinite(parse_number(text))) << "code " << code;
      }
    }
  }
  std::mt19937 generator(7);
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 39, so empty texts occur too. Random bytes can form a large exponent,
    // which is why error 6 is accepted below.
    std::string text(generator() % 40, '\0');
    for (char& c : text) c = static_cast<char>(generator() & 0xFF);
    const int error = error_of(text);
    EXPECT_TRUE(error == 0 || error == 6 || error == 13) << error;
  }
}

TEST(ParseNumber, NamesTheCallingStep) {
  // The location is taken once and used both for the call and for the expected address, so the two
  // refer to the same place.
  const std::source_location here = std::source_location::current();
  try {
    (void)parse_number("1E400", here);
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.error_number, 6);
    EXPECT_EQ(stop.address, failing_step_address(here));
  }
}

}  // namespace
}  // namespace tally
