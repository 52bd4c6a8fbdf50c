// parse_number on a large random sample of decimal texts, each result checked
// against the exact value the text writes: a big-integer comparison proves
// the double is the nearest one (ties to even), or that the value lies beyond
// the rounding limit of the largest double.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/stop.h"
#include "numeric/number_parse.h"

namespace tally {
namespace {

// Unsigned big integer, base 2^32, least significant limb first.
class BigInteger {
 public:
  explicit BigInteger(std::uint64_t value = 0) {
    while (value != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }
  BigInteger& multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    return *this;
  }
  BigInteger& multiply_power_of_ten(int n) {
    for (; n >= 9; n -= 9) multiply(1000000000u);
    for (; n > 0; --n) multiply(10);
    return *this;
  }
  BigInteger& shift_left(int bits) {
    if (limbs_.empty()) return *this;
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0u);
    if (bits % 32 != 0) multiply(1u << (bits % 32));
    return *this;
  }
  BigInteger& add(const BigInteger& other) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(limbs_.size(), other.limbs_.size()) || carry; ++i) {
      if (i == limbs_.size()) limbs_.push_back(0);
      const std::uint64_t sum = std::uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    return *this;
  }
  friend int compare(const BigInteger& a, const BigInteger& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// A nonnegative double, or the pattern just past the largest, as an integer
// count of 2^-1074, the spacing of the denormals.
BigInteger units_of(std::uint64_t bits) {
  const std::uint64_t field = bits >> 52;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0) return BigInteger(fraction);
  return BigInteger(fraction | (std::uint64_t{1} << 52)).shift_left(static_cast<int>(field) - 1);
}

// Compares M x 10^E with (units) x 2^-1075.
int compare_with_half_units(std::uint64_t mantissa, int decimal_exponent, const BigInteger& half_units) {
  BigInteger left(mantissa);
  BigInteger right = half_units;
  if (decimal_exponent >= 0) left.multiply_power_of_ten(decimal_exponent);
  else right.multiply_power_of_ten(-decimal_exponent);
  left.shift_left(1075);
  return compare(left, right);
}

// What the exact value M x 10^E must give: "" if `result` (or the overflow,
// when `overflowed`) is the correct rounding, otherwise the reason it is not.
std::string check_rounding(std::uint64_t mantissa, int decimal_exponent, double result, bool overflowed) {
  // (2^1024 - 2^970) in units of 2^-1075: the midpoint between the largest
  // double and 2^1024, where rounding to nearest (even) overflows.
  static const BigInteger overflow_limit =
      units_of(0x7FEFFFFFFFFFFFFFull).add(units_of(0x7FF0000000000000ull));
  if (mantissa == 0) return overflowed || result != 0 ? "zero mantissa must give 0" : "";
  if (decimal_exponent > 330) return overflowed ? "" : "must overflow";
  if (decimal_exponent < -360) return !overflowed && result == 0 ? "" : "must underflow to 0";
  const int against_limit = compare_with_half_units(mantissa, decimal_exponent, overflow_limit);
  if (overflowed) return against_limit >= 0 ? "" : "overflow reported below the limit";
  if (against_limit >= 0) return "value at or beyond the limit was not reported";
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(std::fabs(result));
  const BigInteger here = units_of(bits);
  // Midpoints with the neighbours, in units of 2^-1075.
  BigInteger lower = here, upper = here;
  if (bits > 0) lower.add(units_of(bits - 1));
  upper.add(units_of(bits + 1));
  const bool even = (bits & 1) == 0;
  const int against_upper = compare_with_half_units(mantissa, decimal_exponent, upper);
  if (against_upper > 0 || (against_upper == 0 && !even)) return "a larger double is nearer";
  if (bits == 0) return "";
  const int against_lower = compare_with_half_units(mantissa, decimal_exponent, lower);
  if (against_lower < 0 || (against_lower == 0 && !even)) return "a smaller double is nearer";
  return "";
}

// A random decimal text and the exact value it writes by the 18-digit rule.
struct DecimalText {
  std::string text;
  std::uint64_t mantissa = 0;  // the first 18 significant digits
  int decimal_exponent = 0;    // value = mantissa x 10^decimal_exponent
  bool negative = false;
};

class TextMaker {
 public:
  explicit TextMaker(std::uint32_t seed) : generator_(seed) {}

  DecimalText make() {
    DecimalText made;
    std::string& text = made.text;
    for (int i = pick(0, 2); i > 0; --i) text += " \t\n"[pick(0, 2)];
    if (pick(0, 2) == 0) {
      made.negative = pick(0, 1) == 1;
      text += made.negative ? '-' : '+';
      blanks(text);
    }
    const int leading_zeros = pick(0, 3) == 0 ? pick(1, 30) : 0;
    const int significant_count = pick(0, 3) == 0 ? pick(19, 40) : pick(1, 18);
    std::string significant(1, static_cast<char>('1' + pick(0, 8)));
    for (int i = 1; i < significant_count; ++i) significant += static_cast<char>('0' + pick(0, 9));
    const std::string all_digits = std::string(static_cast<std::size_t>(leading_zeros), '0') + significant;
    const int total = static_cast<int>(all_digits.size());
    const int point = pick(0, 2) == 0 ? -1 : pick(0, total);  // -1: no point
    for (int i = 0; i <= total; ++i) {
      if (i == point) text += '.';
      if (i == total) break;
      text += all_digits[static_cast<std::size_t>(i)];
      if (pick(0, 9) == 0) blanks(text);
    }
    const int kept = std::min(significant_count, 18);
    made.mantissa = std::stoull(significant.substr(0, static_cast<std::size_t>(kept)));
    const int digits_after_point = point < 0 ? 0 : total - point;
    made.decimal_exponent = (significant_count - kept) - digits_after_point;

    // An exponent that puts the value anywhere in or just beyond the double
    // range, with weight on both ends; sometimes one beyond the 32767 cap.
    if (pick(0, 4) != 0) {
      const int target_decade = pick(0, 1) == 0 ? pick(-345, 330) : (pick(0, 1) ? pick(300, 312) : pick(-330, -300));
      const int value_decade = made.decimal_exponent + kept;
      int exponent = target_decade - value_decade;
      if (pick(0, 30) == 0) exponent = (pick(0, 1) ? 1 : -1) * pick(32760, 99999);
      text += "EeDd"[pick(0, 3)];
      blanks(text);
      if (exponent < 0 || pick(0, 1)) text += exponent < 0 ? '-' : '+';
      blanks(text);
      text += std::string(static_cast<std::size_t>(pick(0, 2)), '0') + std::to_string(std::abs(exponent));
      const int capped = std::clamp(exponent, -32767, 32767);
      made.decimal_exponent += capped;
    }
    if (pick(0, 3) == 0) text += "!# x,"[pick(0, 4)];
    return made;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator_); }
  void blanks(std::string& text) {
    for (int i = pick(0, 3) == 0 ? pick(1, 2) : 0; i > 0; --i) text += " \t\r\n"[pick(0, 3)];
  }
  std::mt19937 generator_;
};

TEST(ParseNumberAgainstExactValue, RandomDecimalTexts) {
  TextMaker maker(12345);
  int failures = 0, overflows = 0, underflows = 0, denormals = 0;
  constexpr int sample = 50000;
  for (int i = 0; i < sample && failures < 10; ++i) {
    const DecimalText made = maker.make();
    bool overflowed = false;
    double result = 0;
    try {
      result = parse_number(made.text);
    } catch (const ProgramStop& stop) {
      ASSERT_EQ(stop.error_number, 6) << made.text;
      overflowed = true;
    }
    if (!overflowed && made.mantissa != 0 && std::signbit(result) != made.negative && result != 0) {
      ADD_FAILURE() << "sign of \"" << made.text << "\"";
      ++failures;
    }
    const std::string wrong = check_rounding(made.mantissa, made.decimal_exponent, result, overflowed);
    if (!wrong.empty()) {
      ADD_FAILURE() << '"' << made.text << "\" gave " << result << ": " << wrong;
      ++failures;
    }
    overflows += overflowed;
    underflows += !overflowed && result == 0;
    denormals += std::fpclassify(result) == FP_SUBNORMAL;
  }
  // The sample reached both ends of the range.
  EXPECT_GT(overflows, 100);
  EXPECT_GT(underflows, 100);
  EXPECT_GT(denormals, 100);
}

TEST(ParseNumberAgainstExactValue, CheckerRejectsWrongRoundings) {
  // The check itself must notice a result one double away.
  EXPECT_EQ(check_rounding(1, -1, 0.1, false), "");
  EXPECT_NE(check_rounding(1, -1, std::nextafter(0.1, 1.0), false), "");
  EXPECT_NE(check_rounding(1, -1, std::nextafter(0.1, 0.0), false), "");
  EXPECT_EQ(check_rounding(9007199254740993ull, 0, 9007199254740992.0, false), "");
  EXPECT_NE(check_rounding(9007199254740993ull, 0, 9007199254740994.0, false), "") << "tie goes to even";
  EXPECT_EQ(check_rounding(17976931348623158ull, 292, std::numeric_limits<double>::max(), false), "");
  EXPECT_NE(check_rounding(17976931348623159ull, 292, std::numeric_limits<double>::max(), false), "");
  EXPECT_EQ(check_rounding(17976931348623159ull, 292, 0, true), "");
  EXPECT_EQ(check_rounding(2, -324, 0, false), "");
  EXPECT_NE(check_rounding(3, -324, 0, false), "") << "3E-324 rounds to the smallest denormal";
}

}  // namespace
}  // namespace tally
