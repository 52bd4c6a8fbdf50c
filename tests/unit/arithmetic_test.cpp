// The literals are doubles, which every evaluation type takes exactly, so
// that the cases mean the same where the software Extended evaluates.
#include "numeric/arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>

#include "base/stop.h"

namespace tally {
namespace {

// Runs the operation and turns its outcome into a number: the error number of the ProgramStop it
// threw, or 0 if it returned. A test can therefore expect 0 to mean "accepted". The kind is
// checked with EXPECT, which does not end the function, so the number still reaches the caller; an
// exception of another type passes through and fails the test.
template <typename Operation>
int error_of(Operation operation) {
  try {
    operation();
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::run_time_error);
    return stop.error_number;
  }
  return 0;
}

// A tie goes to the even neighbour, so 1.5 and 2.5 both give 2. That also decides the lower limit:
// -32768.5 lies halfway between -32769 and -32768 and is accepted as -32768.
TEST(IntegerRounding, SixteenBitNearestTiesToEven) {
  const struct {
    Evaluation value;
    std::int16_t expected;
  } cases[] = {
      {0.5, 0},         {1.5, 2},         {2.5, 2},         {-2.5, -2},
      {-0.5, 0},        {0.49, 0},        {0.51, 1},        {-1.5, -2},
      {3.0, 3},         {-7.7, -8},       {32766.5, 32766}, {32767.0, 32767},
      {32767.4, 32767}, {-32768.5, -32768}, {-32768.0, -32768},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_int16(c.value), c.expected) << static_cast<double>(c.value);
}

// The range applies to the rounded value. 32767.4 still rounds to 32767, but the tie 32767.5 goes
// to the even 32768 and overflows; -32768.51 is already nearer to -32769.
TEST(IntegerRounding, SixteenBitOutOfRangeIsOverflow) {
  for (const Evaluation value : std::initializer_list<Evaluation>{
           32767.5, 32768.0, -32768.51, -32769.0, 1e30, -1e30, std::numeric_limits<Evaluation>::infinity()})
    EXPECT_EQ(error_of([&] { to_int16(value); }), 6) << static_cast<double>(value);
}

TEST(IntegerRounding, ThirtyTwoBit) {
  EXPECT_EQ(to_int32(65534.5), 65534);
  EXPECT_EQ(to_int32(65535.5), 65536);
  // The expected value is written as a subtraction because 2147483648 does not fit in an int, so a
  // plain -2147483648 would be the negation of a wider type.
  EXPECT_EQ(to_int32(-2147483648.5), -2147483647 - 1);
  EXPECT_EQ(to_int32(2147483647.0), 2147483647);
  EXPECT_EQ(to_int32(2147483646.5), 2147483646);
  for (const Evaluation value : {2147483648.0, 2147483647.5, -2147483649.0, -2147483648.51})
    EXPECT_EQ(error_of([&] { to_int32(value); }), 6) << static_cast<double>(value);
}

TEST(SingleRounding, NearestTiesToEvenAndLimits) {
  EXPECT_EQ(to_single(0.1), 0.1f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(to_single(16777217.0)), std::bit_cast<std::uint32_t>(16777216.0f))
      << "tie between 16777216 and 16777218 goes to the even significand";
  // Singles are 2 apart here. 16777219 is halfway between 16777218 (2 x 8388609, odd) and 16777220
  // (2 x 8388610, even), so this tie goes up where the one before went down.
  EXPECT_EQ(to_single(16777219.0), 16777220.0f);
  EXPECT_EQ(to_single(3.4028235e38), std::numeric_limits<float>::max());
  // Underflow is no error: 1e-50 is below half the smallest subnormal, about 1.4e-45, and becomes
  // 0.
  EXPECT_EQ(to_single(1e-50), 0.0f);
  const float denormal = to_single(1e-40);
  EXPECT_EQ(std::fpclassify(denormal), FP_SUBNORMAL);
  // Subnormal singles are about 1.4e-45 apart, so correct rounding is off by at most 7e-46, within
  // the tolerance.
  EXPECT_NEAR(static_cast<double>(denormal), 1e-40, 1e-45);
  EXPECT_EQ(error_of([] { to_single(1e39); }), 6);
  EXPECT_EQ(error_of([] { to_single(-1e39); }), 6);
  // Just above the largest single but below the midpoint to the next power
  // of two: rounds down to the largest single, no overflow.
  EXPECT_EQ(to_single(3.40282356e38), std::numeric_limits<float>::max());
  // The midpoint is about 3.40282357e38; this value lies above it and would round to 2^128, which
  // a single cannot hold.
  EXPECT_EQ(error_of([] { to_single(3.4028236e38); }), 6);
}

TEST(WholeAndAbsolute, FloorAndAbs) {
  // The negative fractions tell floor from truncation: -2.5 must give -3 and -0.5 must give -1,
  // where truncation would give -2 and 0.
  const struct {
    Evaluation value, floor, absolute;
  } cases[] = {{2.7, 2, 2.7}, {-2.5, -3, 2.5}, {-2, -2, 2}, {-0.5, -1, 0.5}, {0.5, 0, 0.5},
               {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(floor_to_whole(c.value), c.floor) << static_cast<double>(c.value);
    EXPECT_EQ(absolute_value(c.value), c.absolute) << static_cast<double>(c.value);
  }
}

TEST(SquareRoot, ValuesAndDomain) {
  EXPECT_EQ(square_root(0), 0);
  EXPECT_EQ(square_root(81), 9);
  EXPECT_EQ(to_single(square_root(2)), 1.41421356f);
  EXPECT_EQ(error_of([] { square_root(-1); }), 5);
  EXPECT_EQ(error_of([] { square_root(-1e-30); }), 5);
}

TEST(Trigonometry, ZeroAndDomain) {
  EXPECT_EQ(sine(0), 0);
  EXPECT_EQ(cosine(0), 1);
  EXPECT_EQ(tangent(0), 0);
  EXPECT_EQ(arctangent(0), 0);
  // The limit of 2^31 in magnitude is itself accepted. Among the refused values below, 2147483904
  // is the next single above it, and 2147483648.5 is refused although it would round to 2^31 as a
  // single.
  for (const Evaluation accepted : {2147483648.0, -2147483648.0, 134217729.0}) {
    EXPECT_EQ(error_of([&] { sine(accepted); }), 0);
    EXPECT_EQ(error_of([&] { cosine(accepted); }), 0);
    EXPECT_EQ(error_of([&] { tangent(accepted); }), 0);
  }
  for (const Evaluation refused : {2147483904.0, -2147483904.0, 2147483648.5, 1e30}) {
    EXPECT_EQ(error_of([&] { sine(refused); }), 5);
    EXPECT_EQ(error_of([&] { cosine(refused); }), 5);
    EXPECT_EQ(error_of([&] { tangent(refused); }), 5);
  }
  EXPECT_EQ(to_single(arctangent(1e30)), to_single(std::numbers::pi_v<Evaluation> / 2));
  EXPECT_EQ(to_single(arctangent(-1e30)), to_single(-std::numbers::pi_v<Evaluation> / 2));
}

TEST(Power, WholeExponentsTwoToFive) {
  const struct {
    Evaluation base;
    int exponent;
    Evaluation expected;
  } cases[] = {{-3, 3, -27}, {-3, 4, 81}, {0, 5, 0}, {8, 2, 64}, {8, 3, 512}, {8, 4, 4096},
               {8, 5, 32768}, {-2, 5, -32}, {1.5, 2, 2.25}};
  for (const auto& c : cases)
    EXPECT_EQ(power(c.base, c.exponent), c.expected)
        << static_cast<double>(c.base) << "^" << c.exponent;
  // The evaluation format holds the fifth power of the largest single.
  using std::isinf;
  using std::isnan;
  // The largest single is just under 2^128, so its fifth power is just under 2^640.
  const Evaluation fifth = power(std::numeric_limits<float>::max(), 5);
  EXPECT_FALSE(isinf(fifth) || isnan(fifth));
  EXPECT_EQ(error_of([] { to_single(power(1e8, 5)); }), 6);
}

TEST(Logarithm, ValuesAndDomain) {
  EXPECT_EQ(natural_log(1), 0);
  EXPECT_EQ(to_single(natural_log(std::numbers::e_v<Evaluation>)), 1.0f);
  EXPECT_EQ(error_of([] { natural_log(0); }), 5);
  // Negative zero compares equal to zero and must stop in the same way.
  EXPECT_EQ(error_of([] { natural_log(-0.0); }), 5);
  EXPECT_EQ(error_of([] { natural_log(-1); }), 5);
}

TEST(Exponential, LimitsOfTheBinaryExponent) {
  EXPECT_EQ(exponential(0), 1);
  EXPECT_EQ(exponential(-30000), 0);
  EXPECT_EQ(exponential(-22713), 0) << "t = v log2(e) <= -32767.5 gives 0";
  const float largest_shown = to_single(exponential(88.02968));
  EXPECT_LT(largest_shown, 1.7014118e38f);
  EXPECT_GT(largest_shown, 1.70e38f);
  // e^89 is above the largest single, about 3.4e38, yet the operation returns it; the stop on the
  // next line comes from the conversion to a single.
  EXPECT_NEAR(static_cast<double>(exponential(89)), 4.49e38, 0.01e38);
  EXPECT_EQ(error_of([] { to_single(exponential(89)); }), 6);
  EXPECT_EQ(error_of([] { exponential(22713); }), 6) << "t >= 32767.5";
  EXPECT_EQ(error_of([] { exponential(1e10); }), 6);
  // Between the evaluation format's limit and t = 32767.5 the operation
  // itself passes and the store to a single reports the overflow.
  EXPECT_EQ(error_of([] { to_single(exponential(20000)); }), 6);
  EXPECT_EQ(to_single(exponential(-20000)), 0.0f);
  // Just inside t < 32767.5 (v = 22712.0 gives t about 32766.6).
  EXPECT_EQ(error_of([] { exponential(22712); }), 0);
}

TEST(ErrorAddress, NamesTheCallingStep) {
  // The location is passed explicitly so that the expected address can be computed from the very
  // same value. Both sides go through failing_step_address, so the test needs no fixed line
  // number.
  const std::source_location here = std::source_location::current();
  try {
    natural_log(0, here);
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.address, failing_step_address(here));
  }
}

}  // namespace
}  // namespace tally
