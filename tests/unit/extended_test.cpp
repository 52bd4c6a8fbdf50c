// The software extended type against the machine's own x87 long double,
// which computes the same format in hardware: every correctly rounded
// operation must give the same bits, and the transcendental functions must
// be at least as close to the exact value as the C library's.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#if defined(TM_QUADMATH)
#include <quadmath.h>
#endif

#include "tests/support/x87_fields.h"

// Where long double is another format (arm64, armhf, s390x, ppc64el,
// riscv64) there is no hardware to hold Extended against: the portable
// checks are in extended_rules_test.cpp and in the digits probe.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381

namespace tally {
namespace {

// Packs the three parts of the format, so that equality of X87Fields is equality of sign, exponent
// and significand bits.
X87Fields fields_of(Extended v) { return {v.negative(), v.biased_exponent(), v.significand()}; }

// Carries the bits across without any arithmetic, so no rounding can hide a difference. software()
// below is the way back.
long double hardware(Extended v) { return x87_value_of(fields_of(v)); }

// Takes a long double apart and rebuilds it from the same fields. The tests use it to feed a
// hardware value to Extended unchanged, and to describe an expected value in the same notation as
// the actual one.
Extended software(long double v) {
  const X87Fields f = x87_fields_of(v);
  return Extended::from_fields(f.negative, f.biased_exponent, f.significand);
}

// Shows the raw bits next to the decimal value, because two values one unit apart may be hard to
// tell in decimal. The number 1 comes out as +3FFF:8000000000000000 (1).
std::string describe(Extended v) {
  char text[80];
  std::snprintf(text, sizeof text, "%c%04X:%016llX (%.21Lg)", v.negative() ? '-' : '+', v.biased_exponent(),
                static_cast<unsigned long long>(v.significand()), hardware(v));
  return text;
}

// Same bits, or both NaN (the payload of a NaN is not compared).
::testing::AssertionResult same_value(Extended actual, long double expected) {
  // NaN is tested first because two NaNs may differ in sign or payload and would then fail the
  // comparison of fields. If just one side is NaN, control falls through and the fields differ.
  if (std::isnan(expected) && isnan(actual)) return ::testing::AssertionSuccess();
  // Comparing fields rather than using == keeps +0 and -0 apart, which the tests on signed zeros
  // depend on.
  if (fields_of(actual) == x87_fields_of(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << describe(actual) << ", the x87 gives "
                                       << describe(software(expected));
}

// Operands from every region the arithmetic treats apart: ordinary values,
// neighbours of one another (cancellation), few significant bits (exact
// results and ties), denormals, the edges of the range, zeros, infinities.
class Operands {
 public:
  // The seed is given by the caller, so each test draws its own sequence and a failing run can be
  // repeated.
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  // Draws the sign first, then the region. Cases 0 to 6 have one chance in ten each, and the
  // default takes the remaining three in ten.
  Extended next() {
    const bool negative = (random_() & 1) != 0;
    switch (random_() % 10) {
      case 0:  // anywhere in the range
        // The biased exponent runs from 1 to 0x7FFE, which leaves out 0, kept for zeros and
        // denormals, and 0x7FFF, kept for infinities and NaN.
        return normal(negative, 1 + random_() % 0x7FFE, random_());
      case 1:  // denormal
        // The shift is 1 to 64 places in total, which spreads the leading bit over all positions.
        // It is done in two steps because a single shift of a 64-bit value by 64 is undefined. The
        // last step always clears the integer bit, as exponent 0 needs for a denormal; zero can
        // also result.
        return Extended::from_fields(negative, 0, random_() >> (random_() % 64) >> 1);
      case 2: {  // near the top of the range
        // Exponents 0x7FF7 to 0x7FFE, where sums and products readily overflow.
        return normal(negative, 0x7FFE - random_() % 8, random_());
      }
      case 3: {  // near the bottom of the normal range
        // Exponents 1 to 8, where differences, products and quotients readily fall into the
        // denormals.
        return normal(negative, 1 + random_() % 8, random_());
      }
      case 4: {  // few significant bits
        // The mask keeps between 1 and 64 of the top bits. With a shift of 60, for instance, only
        // the top four bits can be set, so products of two such operands are often exact.
        const std::uint64_t bits = random_() & (~std::uint64_t{0} << (random_() % 64));
        // Exponents from 20 below that of 1 to 19 above it, close enough together for the bits of
        // two operands to overlap when added.
        return normal(negative, Extended::exponent_bias - 20 + random_() % 40, bits);
      }
      case 5: {  // a neighbour of the previous operand
        Extended near = previous_;
        // Moves the significand by -2 to +2. The arithmetic is unsigned, so the subtraction wraps
        // modulo 2^64 and still gives the right offset when the remainder is 0 or 1.
        const std::uint64_t significand = near.significand() + (random_() % 5) - 2;
        // The integer bit must agree with the exponent: clear for exponent 0, set otherwise. The
        // exponent itself is kept, so after an infinity this yields mostly NaN bit patterns. The
        // sign is drawn afresh, which lets both + and - meet near-cancellation.
        return Extended::from_fields(negative, near.biased_exponent(),
                                     near.biased_exponent() == 0 ? significand & ~Extended::integer_bit
                                                                 : significand | Extended::integer_bit);
      }
      case 6: {  // special values
        const Extended specials[] = {Extended(0),
                                     Extended(1),
                                     Extended::infinity(),
                                     std::numeric_limits<Extended>::max(),
                                     std::numeric_limits<Extended>::min(),
                                     std::numeric_limits<Extended>::denorm_min(),
                                     Extended(0.5),
                                     Extended::quiet_nan()};
        const Extended v = specials[random_() % std::size(specials)];
        // Negation also applies to zero and infinity, which is how -0 and negative infinity get
        // into the sequence.
        return negative ? -v : v;
      }
      default:  // moderate magnitudes, as the programs use
        // Exponents from 150 below to 149 above that of 1, so a single product or quotient stays
        // well inside the range.
        return normal(negative, Extended::exponent_bias - 150 + random_() % 300, random_());
    }
  }

  // Draws the next operand and remembers it for the neighbour case. Callers must come through
  // here: next() alone reads previous_ but does not update it.
  Extended operator()() { return previous_ = next(); }

 private:
  // Forces the integer bit on, since this format stores the leading 1 explicitly and a nonzero
  // exponent without it is not a valid number. Callers pass exponents from 1 to 0x7FFE, so the
  // narrowing to 16 bits loses nothing.
  static Extended normal(bool negative, std::uint64_t biased_exponent, std::uint64_t significand) {
    return Extended::from_fields(negative, static_cast<std::uint16_t>(biased_exponent),
                                 significand | Extended::integer_bit);
  }
  std::mt19937_64 random_;
  // Starts at 1 so that the neighbour case has something to work from on the very first draw.
  Extended previous_ = Extended(1);
};

// The number of draws for each operation or loop, not for the whole suite.
constexpr int random_cases = 400000;

TEST(ExtendedArithmetic, RandomOperandsGiveTheX87sBits) {
  // The hardware follows the current rounding mode, so its results are a fair reference for
  // rounding to nearest only while that mode is set.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  struct Operation {
    const char* name;
    Extended (*software)(Extended, Extended);
    long double (*hardware)(long double, long double);
  };
  const Operation operations[] = {
      {"+", [](Extended a, Extended b) { return a + b; }, [](long double a, long double b) { return a + b; }},
      {"-", [](Extended a, Extended b) { return a - b; }, [](long double a, long double b) { return a - b; }},
      {"*", [](Extended a, Extended b) { return a * b; }, [](long double a, long double b) { return a * b; }},
      {"/", [](Extended a, Extended b) { return a / b; }, [](long double a, long double b) { return a / b; }},
  };
  for (const Operation& operation : operations) {
    // Seeding from the operator's name gives each operation its own sequence, independent of its
    // place in the table.
    Operands operands(std::hash<std::string>{}(operation.name));
    int failures = 0;
    // Stops after ten failures, since one wrong rounding rule could otherwise report thousands of
    // cases.
    for (int i = 0; i < random_cases && failures < 10; ++i) {
      // The declarators are evaluated left to right, so b is drawn with a as its previous operand
      // and can be a's neighbour.
      const Extended a = operands(), b = operands();
      const auto result = same_value(operation.software(a, b), operation.hardware(hardware(a), hardware(b)));
      if (!result) {
        ++failures;
        ADD_FAILURE() << describe(a) << " " << operation.name << " " << describe(b) << ": " << result.message();
      }
    }
  }
}

TEST(ExtendedArithmetic, TiesOverflowAndUnderflow) {
  const long double one = 1.0L, epsilon = std::numeric_limits<long double>::epsilon();
  const long double largest = std::numeric_limits<long double>::max();
  const long double smallest = std::numeric_limits<long double>::denorm_min();
  const long double tiny_normal = std::numeric_limits<long double>::min();
  // The table holds no expected values: they are computed on the hardware below, and the text only
  // labels a failure. As an example of a tie, 1 + epsilon plus epsilon / 2 lies midway between 1 +
  // epsilon and 1 + 2 epsilon; the significand of the first is odd, so the second is chosen.
  // Likewise 3 smallest denormals times 0.5 is 1.5 of them and goes to 2.
  const struct {
    const char* what;
    long double a, b;
    char operation;
  } cases[] = {
      {"1 + half an ulp ties to the even 1", one, epsilon / 2, '+'},
      {"1 + 3 half ulps ties to the even 1 + 2 ulps", one + epsilon, epsilon / 2, '+'},
      {"a quarter ulp above the tie rounds up", one, epsilon / 2 + epsilon / 8, '+'},
      {"2 - half an ulp below 2 ties up to 2", 2.0L, -epsilon / 2, '+'},
      {"exact cancellation is +0", 1.5L, -1.5L, '+'},
      {"-0 + -0 stays -0", -0.0L, -0.0L, '+'},
      {"the largest doubled overflows", largest, 2.0L, '*'},
      {"just past the largest by half an ulp overflows", largest, largest * epsilon / 2, '+'},
      {"below the largest by rounding stays finite", largest, largest * epsilon / 4, '+'},
      {"half the smallest denormal ties to 0", smallest, 0.5L, '*'},
      {"three halves of the smallest denormal ties to 2 of them", smallest * 3, 0.5L, '*'},
      {"the smallest normal halved is a denormal", tiny_normal, 2.0L, '/'},
      {"a denormal rounding up to the smallest normal", tiny_normal - smallest, 1.0L + epsilon, '*'},
      {"denormal plus denormal", smallest * 12345, smallest * 999, '+'},
      {"one third", 1.0L, 3.0L, '/'},
      {"division by zero is an infinity", -1.0L, 0.0L, '/'},
      {"zero by zero is a NaN", 0.0L, 0.0L, '/'},
      {"infinity minus infinity is a NaN", std::numeric_limits<long double>::infinity(),
       std::numeric_limits<long double>::infinity(), '-'},
      {"zero times infinity is a NaN", 0.0L, std::numeric_limits<long double>::infinity(), '*'},
      {"a quotient underflowing to a denormal", smallest * 1000003, 7.0L, '/'},
      {"a product from two denormals' range to 0", smallest, smallest, '*'},
  };
  for (const auto& c : cases) {
    // Operands are transferred by bits, so denormals and signed zeros reach Extended exactly as
    // written in the table.
    const Extended a = software(c.a), b = software(c.b);
    Extended got;
    long double expected = 0;
    switch (c.operation) {
      case '+': got = a + b; expected = c.a + c.b; break;
      case '-': got = a - b; expected = c.a - c.b; break;
      case '*': got = a * b; expected = c.a * c.b; break;
      // Any character other than the three above means division.
      default: got = a / b; expected = c.a / c.b; break;
    }
    EXPECT_TRUE(same_value(got, expected)) << c.what;
  }
}

TEST(ExtendedArithmetic, SquareRootFloorAndNearestWhole) {
  Operands operands(7);
  int failures = 0;
  for (int i = 0; i < random_cases && failures < 10; ++i) {
    const Extended v = operands();
    const long double h = hardware(v);
    // Negative operands need no special treatment: both roots are then NaN, which same_value
    // accepts. For -0 both sides must keep the sign.
    const auto root = same_value(sqrt(v), std::sqrt(h));
    const auto floored = same_value(floor(v), std::floor(h));
    // std::nearbyint follows the current rounding mode, so in the default mode halves go to the
    // even whole number.
    const auto nearest = same_value(nearbyint(v), std::nearbyint(h));
    if (!root || !floored || !nearest) {
      ++failures;
      ADD_FAILURE() << describe(v) << ": sqrt " << root.message() << "; floor " << floored.message()
                    << "; nearbyint " << nearest.message();
    }
  }
  // Here the expected values are written out, so these cases do not rest on the C library. The
  // -0.0L entries matter: -0.5 rounds to zero but keeps its sign, and a plain 0 would fail the
  // comparison of bits.
  const struct {
    long double value, floor, nearest;
  } cases[] = {
      {0.5L, 0, 0},     {1.5L, 1, 2},     {2.5L, 2, 2},     {-2.5L, -3, -2},  {-0.5L, -1, -0.0L},
      {-0.25L, -1, -0.0L}, {0.75L, 0, 1},  {-2.0L, -2, -2},  {32767.5L, 32767, 32768},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(same_value(floor(software(c.value)), c.floor)) << c.value;
    EXPECT_TRUE(same_value(nearbyint(software(c.value)), c.nearest)) << c.value;
  }
  EXPECT_TRUE(same_value(sqrt(Extended(2)), std::sqrt(2.0L)));
  EXPECT_TRUE(same_value(sqrt(-Extended(0)), -0.0L));
  EXPECT_TRUE(isnan(sqrt(Extended(-1))));
}

TEST(ExtendedConversions, FromAndToFloatDoubleAndIntegers) {
  std::mt19937_64 random(11);
  for (int i = 0; i < random_cases; ++i) {
    // Every double, denormals included, enters exactly.
    const double d = std::bit_cast<double>(random());
    ASSERT_TRUE(same_value(Extended(d), static_cast<long double>(d))) << d;
    // Takes the low 32 bits of a draw as a float, so denormals, infinities and NaNs all turn up.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    ASSERT_TRUE(same_value(Extended(f), static_cast<long double>(f))) << f;
  }
  Operands operands(12);
  for (int i = 0; i < random_cases; ++i) {
    const Extended v = operands();
    const long double h = hardware(v);
    // Both conversions start from the 64-bit significand. Going to float by way of double would
    // round twice and could miss the nearest float.
    const double to_double = static_cast<double>(v);
    const float to_float = static_cast<float>(v);
    // NaN is settled here because the comparison of bits below would also compare payloads.
    if (std::isnan(h)) {
      ASSERT_TRUE(std::isnan(to_double) && std::isnan(to_float)) << describe(v);
      continue;
    }
    // Compares bits, not values, so that a result of -0 is not taken for +0. Values too large for
    // the type must give an infinity on both sides.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(to_double), std::bit_cast<std::uint64_t>(static_cast<double>(h)))
        << describe(v);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(to_float), std::bit_cast<std::uint32_t>(static_cast<float>(h)))
        << describe(v);
  }
  // Every 64-bit signed integer has a magnitude of at most 2^63 and fits the 64-bit significand,
  // so the way there and back must be exact, INT64_MIN included.
  const std::int64_t integers[] = {0, 1, -1, 32767, -32768, 2147483647, -2147483647 - 1,
                                   INT64_MAX, INT64_MIN, 123456789012345678};
  for (const std::int64_t n : integers) {
    EXPECT_TRUE(same_value(Extended(n), static_cast<long double>(n))) << n;
    EXPECT_EQ(static_cast<std::int64_t>(Extended(n)), n);
  }
  EXPECT_EQ(static_cast<std::int16_t>(Extended(-7.9)), -7) << "truncated toward zero";
  EXPECT_EQ(static_cast<std::int32_t>(Extended(65534.99)), 65534);
  // The value 2^64 - 1 needs all 64 significand bits; a conversion that passed through double
  // would give 2^64.
  EXPECT_TRUE(same_value(Extended(std::uint64_t{18446744073709551615u}), 18446744073709551615.0L));
}

TEST(ExtendedComparison, OrdersAsTheX87) {
  Operands operands(13);
  for (int i = 0; i < random_cases; ++i) {
    const Extended a = operands(), b = i % 3 == 0 ? -operands() : operands();
    const long double x = hardware(a), y = hardware(b);
    // The three relations are checked separately because >= is not the opposite of < when an
    // operand is NaN: then all three are false.
    ASSERT_EQ(a < b, x < y) << describe(a) << " " << describe(b);
    ASSERT_EQ(a == b, x == y) << describe(a) << " " << describe(b);
    ASSERT_EQ(a >= b, x >= y) << describe(a) << " " << describe(b);
  }
  // The two zeros compare equal although same_value tells them apart.
  EXPECT_TRUE(Extended(0) == -Extended(0));
  EXPECT_FALSE(Extended::quiet_nan() == Extended::quiet_nan());
}

TEST(ExtendedLimits, SameAsTheX87sLongDouble) {
  using Limits = std::numeric_limits<Extended>;
  using Hardware = std::numeric_limits<long double>;
  EXPECT_EQ(Limits::digits, Hardware::digits);
  EXPECT_EQ(Limits::max_exponent, Hardware::max_exponent);
  EXPECT_EQ(Limits::min_exponent, Hardware::min_exponent);
  EXPECT_TRUE(same_value(Limits::max(), Hardware::max()));
  EXPECT_TRUE(same_value(Limits::min(), Hardware::min()));
  EXPECT_TRUE(same_value(Limits::lowest(), Hardware::lowest()));
  EXPECT_TRUE(same_value(Limits::epsilon(), Hardware::epsilon()));
  EXPECT_TRUE(same_value(Limits::denorm_min(), Hardware::denorm_min()));
  EXPECT_TRUE(same_value(Limits::infinity(), Hardware::infinity()));
  // The standard library defines these constants for the built-in floating types only, so
  // Extended's come from specializations of its own, whose bits are checked here.
  EXPECT_TRUE(same_value(std::numbers::log2e_v<Extended>, std::numbers::log2e_v<long double>));
  EXPECT_TRUE(same_value(std::numbers::pi_v<Extended>, std::numbers::pi_v<long double>));
  EXPECT_TRUE(same_value(std::numbers::e_v<Extended>, std::numbers::e_v<long double>));
}

#if defined(TM_QUADMATH)

// The exact value's nearest 64-bit value, from a 113-bit reference.
long double correctly_rounded(__float128 exact) { return static_cast<long double>(exact); }

// Counts how often each implementation misses the nearest 64-bit value and requires Extended to
// miss no more often than the C library, besides staying within one unit in the last place.
TEST(ExtendedFunctions, AtLeastAsCloseAsTheCLibrary) {
  struct Function {
    const char* name;
    Extended (*software)(Extended);
    long double (*library)(long double);
    __float128 (*reference)(__float128);
    long double low, high;  // magnitudes sampled log-uniformly
    bool negative_too;
  };
  // The pointer types pick the Extended overload of each name. The limit for exp lies just below
  // the logarithm of the largest value, about 11356.52, so results stay finite; at the negative
  // end they reach the denormals.
  const Function functions[] = {
      {"sin", sin, sinl, sinq, 1e-30L, 9.2e18L, true},
      {"cos", cos, cosl, cosq, 1e-30L, 9.2e18L, true},
      {"tan", tan, tanl, tanq, 1e-30L, 9.2e18L, true},
      {"atan", atan, atanl, atanq, 1e-40L, 1e40L, true},
      {"log", log, logl, logq, 1e-4900L, 1e4900L, false},
      {"exp", exp, expl, expq, 1e-30L, 11356.0L, true},
  };
  std::mt19937_64 random(17);
  for (const Function& f : functions) {
    // Draws the logarithm uniformly, so every power of ten in the range is equally likely. A
    // uniform draw of x itself would almost never give a small argument.
    std::uniform_real_distribution<long double> exponent(std::log(f.low),
                                                         std::log(f.high));
    int software_misses = 0, library_misses = 0, far_off = 0;
    constexpr int samples = 100000;
    for (int i = 0; i < samples; ++i) {
      long double x = std::exp(exponent(random));
      if (f.negative_too && (random() & 1)) x = -x;
      // The 113-bit type holds x exactly, so the only roundings are the reference's own and the
      // final one to 64 bits.
      const long double nearest = correctly_rounded(f.reference(static_cast<__float128>(x)));
      const long double ours = hardware(f.software(software(x)));
      const long double theirs = f.library(x);
      if (ours != nearest) ++software_misses;
      if (theirs != nearest) ++library_misses;
      // Never more than one unit in the last place away.
      if (ours != nearest && std::nextafter(nearest, ours) != ours) {
        // Reached when the result is not even the direct neighbour of the nearest value. All such
        // cases are counted, but only the first four are printed.
        ++far_off;
        if (far_off < 5) ADD_FAILURE() << f.name << "(" << x << ") = " << describe(software(ours));
      }
    }
    // Relative to the library on the same samples, so the outcome can change with the C library
    // installed.
    EXPECT_LE(software_misses, library_misses) << f.name;
    EXPECT_EQ(far_off, 0) << f.name;
    std::printf("%s: %d of %d not the nearest (the C library: %d)\n", f.name, software_misses, samples,
                library_misses);
  }
}

#endif

TEST(ExtendedFunctions, ExactAndSpecialValues) {
  const long double infinity = std::numeric_limits<long double>::infinity();
  EXPECT_TRUE(same_value(sin(Extended(0)), 0.0L));
  EXPECT_TRUE(same_value(sin(-Extended(0)), -0.0L));
  EXPECT_TRUE(same_value(cos(Extended(0)), 1.0L));
  EXPECT_TRUE(same_value(tan(-Extended(0)), -0.0L));
  EXPECT_TRUE(same_value(atan(Extended(0)), 0.0L));
  EXPECT_TRUE(same_value(log(Extended(1)), 0.0L));
  EXPECT_TRUE(same_value(exp(Extended(0)), 1.0L));
  EXPECT_TRUE(same_value(log(Extended(0)), -infinity));
  EXPECT_TRUE(isnan(log(Extended(-1))));
  // 20000 is beyond the overflow limit near 11356.5, and -20000 is far below about -11398.8, the
  // logarithm of the smallest denormal.
  EXPECT_TRUE(same_value(exp(Extended(20000)), infinity));
  EXPECT_TRUE(same_value(exp(Extended(-20000)), 0.0L));
  EXPECT_TRUE(same_value(exp(-Extended::infinity()), 0.0L));
  EXPECT_TRUE(same_value(atan(Extended::infinity()), std::atan(infinity)));
  // Dividing by 4 changes only the exponent, so the expected value is pi's significand unchanged.
  EXPECT_TRUE(same_value(atan(Extended(1)), std::numbers::pi_v<long double> / 4));
  // Arguments the programs meet at their limits.
  for (const long double x : {2147483648.0L, -2147483648.0L, 1073709056.0L, 3.0L, 1.5707963267948966L}) {
    // Stricter than the sampled comparison: at these arguments the bits must equal the C
    // library's.
    EXPECT_TRUE(same_value(sin(software(x)), std::sin(x))) << x;
    EXPECT_TRUE(same_value(cos(software(x)), std::cos(x))) << x;
  }
  // Near the overflow and underflow of exp, results round like the x87's.
  for (const long double x : {11356.0L, -11355.0L, -11390.0L, 88.02969L, -30000.0L / 4})
    EXPECT_TRUE(same_value(exp(software(x)), std::exp(x))) << x;
}

}  // namespace
}  // namespace tally

#endif
