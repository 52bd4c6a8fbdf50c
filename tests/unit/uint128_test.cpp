// The two-word 128-bit integer that Extended computes with where the
// compiler has no unsigned __int128 (armhf), against the built-in type here.
#include "numeric/uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace tally {
namespace {

#if defined(__SIZEOF_INT128__)

__extension__ typedef unsigned __int128 Builtin;

TwoWordUint128 two_word(Builtin v) {
  return TwoWordUint128::from_halves(static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v));
}
::testing::AssertionResult same(TwoWordUint128 got, Builtin expected) {
  if (got == two_word(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << got.high() << ":" << got.low() << " instead of "
                                       << static_cast<std::uint64_t>(expected >> 64) << ":"
                                       << static_cast<std::uint64_t>(expected);
}

TEST(TwoWordUint128, SameAsTheBuiltInType) {
  std::mt19937_64 random(128);
  // Operands of every width, with runs of ones and zeros.
  const auto operand = [&]() -> Builtin {
    const Builtin v = (Builtin{random()} << 64) | random();
    return v >> (random() % 128);
  };
  for (int i = 0; i < 200000; ++i) {
    const Builtin a = operand(), b = operand();
    const int count = static_cast<int>(random() % 128);
    const TwoWordUint128 x = two_word(a), y = two_word(b);
    ASSERT_TRUE(same(x + y, a + b));
    ASSERT_TRUE(same(x - y, a - b));
    ASSERT_TRUE(same(x * y, a * b));
    ASSERT_TRUE(same(x << count, a << count));
    ASSERT_TRUE(same(x >> count, a >> count));
    ASSERT_TRUE(same(x & y, a & b));
    ASSERT_TRUE(same(x | y, a | b));
    ASSERT_TRUE(same(~x, ~a));
    ASSERT_EQ(x < y, a < b);
    ASSERT_EQ(x == y, a == b);
    // Extended divides by a 64-bit significand.
    const Builtin divisor = (random() >> (random() % 64)) | 1;
    ASSERT_TRUE(same(x / two_word(divisor), a / divisor));
    ASSERT_TRUE(same(x % two_word(divisor), a % divisor));
  }
}

#endif

}  // namespace
}  // namespace tally
