// An unsigned 128-bit integer for Extended's arithmetic: the compiler's
// unsigned __int128 where it has one (every 64-bit target, and WebAssembly),
// else (GCC on 32-bit targets: armhf, i386) a pair of 64-bit halves with the
// same meaning, arithmetic modulo 2^128, for the operations Extended uses.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace tally {

// Keeps a 128-bit value as two 64-bit halves and rebuilds the built-in integer's operators from
// 64-bit ones. Addition and subtraction carry between the halves, multiplication goes through
// wide_product, and the shifts move bits across the boundary. Division and remainder share one
// shift-and-subtract loop, which itself uses the shift, comparison and subtraction operators. The
// alias at the end picks between this class and the compiler's own type, so both must accept the
// same expressions.
class TwoWordUint128 {
 public:
  constexpr TwoWordUint128() = default;
  // Implicit, as the built-in integer conversions are.
  constexpr TwoWordUint128(std::uint64_t low) : low_(low) {}
  static constexpr TwoWordUint128 from_halves(std::uint64_t high, std::uint64_t low) {
    TwoWordUint128 value(low);
    value.high_ = high;
    return value;
  }
  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }

  // Drops the high half. Explicit because an implicit conversion, next to the implicit
  // constructor, would make mixed expressions such as value & 1 ambiguous.
  explicit constexpr operator std::uint64_t() const { return low_; }
  explicit constexpr operator bool() const { return (high_ | low_) != 0; }

  friend constexpr bool operator==(TwoWordUint128 a, TwoWordUint128 b) = default;
  friend constexpr std::strong_ordering operator<=>(TwoWordUint128 a, TwoWordUint128 b) {
    if (a.high_ != b.high_) return a.high_ <=> b.high_;
    return a.low_ <=> b.low_;
  }

  friend constexpr TwoWordUint128 operator+(TwoWordUint128 a, TwoWordUint128 b) {
    // The low sum wrapped exactly when it is smaller than an operand: 2^64 - 1 plus 1 gives 0, so
    // 1 carries into the high half.
    const std::uint64_t low = a.low_ + b.low_;
    return from_halves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr TwoWordUint128 operator-(TwoWordUint128 a, TwoWordUint128 b) {
    return from_halves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  friend constexpr TwoWordUint128 operator*(TwoWordUint128 a, TwoWordUint128 b) {
    TwoWordUint128 product = wide_product(a.low_, b.low_);
    // Cross products weigh 2^64, so only their low 64 bits count; high times high would weigh
    // 2^128 and vanishes in the modulus.
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  friend constexpr TwoWordUint128 operator/(TwoWordUint128 a, TwoWordUint128 b);
  friend constexpr TwoWordUint128 operator%(TwoWordUint128 a, TwoWordUint128 b);

  friend constexpr TwoWordUint128 operator<<(TwoWordUint128 a, int count) {
    // Without this return the last line would shift a 64-bit half by 64, which is undefined. A
    // negative count is not handled.
    if (count == 0) return a;
    if (count >= 128) return {};
    if (count >= 64) return from_halves(a.low_ << (count - 64), 0);
    return from_halves((a.high_ << count) | (a.low_ >> (64 - count)), a.low_ << count);
  }
  friend constexpr TwoWordUint128 operator>>(TwoWordUint128 a, int count) {
    if (count == 0) return a;
    if (count >= 128) return {};
    if (count >= 64) return TwoWordUint128(a.high_ >> (count - 64));
    return from_halves(a.high_ >> count, (a.low_ >> count) | (a.high_ << (64 - count)));
  }
  friend constexpr TwoWordUint128 operator&(TwoWordUint128 a, TwoWordUint128 b) {
    return from_halves(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr TwoWordUint128 operator|(TwoWordUint128 a, TwoWordUint128 b) {
    return from_halves(a.high_ | b.high_, a.low_ | b.low_);
  }
  friend constexpr TwoWordUint128 operator~(TwoWordUint128 a) { return from_halves(~a.high_, ~a.low_); }

  constexpr TwoWordUint128& operator+=(TwoWordUint128 b) { return *this = *this + b; }
  constexpr TwoWordUint128& operator-=(TwoWordUint128 b) { return *this = *this - b; }
  constexpr TwoWordUint128& operator|=(TwoWordUint128 b) { return *this = *this | b; }
  constexpr TwoWordUint128& operator&=(TwoWordUint128 b) { return *this = *this & b; }
  constexpr TwoWordUint128& operator<<=(int count) { return *this = *this << count; }
  constexpr TwoWordUint128& operator>>=(int count) { return *this = *this >> count; }

 private:
  // The whole product of two 64-bit halves, from 32-bit pieces.
  static constexpr TwoWordUint128 wide_product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // At most 3 x (2^32 - 1), so it cannot overflow; its upper half is the carry into the high
    // word. For both inputs 2^64 - 1 it is 2^32, giving high 2^64 - 2 and low 1.
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return from_halves(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu));
  }
  // Only declared here: it holds two values of the enclosing class, which is still incomplete at
  // this point.
  struct Division;
  static constexpr Division divided(TwoWordUint128 a, TwoWordUint128 b);

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

struct TwoWordUint128::Division {
  TwoWordUint128 quotient, remainder;
};

// Bit by bit, from the dividend's highest set bit; b is never zero here,
// and below 2^127 (Extended divides by 64-bit significands).
constexpr TwoWordUint128::Division TwoWordUint128::divided(TwoWordUint128 a, TwoWordUint128 b) {
  Division result;
  // A zero dividend gives 0 bits, so the loop is skipped and both results stay zero.
  const int bits = a.high_ != 0 ? 128 - std::countl_zero(a.high_) : 64 - std::countl_zero(a.low_);
  for (int bit = bits - 1; bit >= 0; --bit) {
    // The remainder is below b before each step, so after doubling one subtraction is enough, and
    // b below 2^127 keeps the doubled value within 128 bits. For 7 / 2 the remainders run 1, 1, 1
    // and the quotient 0, 1, 3.
    result.remainder = (result.remainder << 1) | ((a >> bit).low_ & 1);
    result.quotient <<= 1;
    if (result.remainder >= b) {
      result.remainder -= b;
      result.quotient |= 1;
    }
  }
  return result;
}

constexpr TwoWordUint128 operator/(TwoWordUint128 a, TwoWordUint128 b) {
  return TwoWordUint128::divided(a, b).quotient;
}
constexpr TwoWordUint128 operator%(TwoWordUint128 a, TwoWordUint128 b) {
  return TwoWordUint128::divided(a, b).remainder;
}

#if defined(__SIZEOF_INT128__) && !defined(TALLY_TWO_WORD_UINT128)
// __extension__ keeps pedantic builds from warning about the non-standard type. Defining
// TALLY_TWO_WORD_UINT128 selects the class even on compilers that have it.
__extension__ typedef unsigned __int128 Uint128;
#else
using Uint128 = TwoWordUint128;
#endif

}  // namespace tally
