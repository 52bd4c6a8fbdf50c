// Extended: a binary floating-point value with a 64-bit significand and a
// 15-bit exponent, computed in software. It is the evaluation format where
// the compiler's long double is not the x87's 80-bit format (WebAssembly's
// long double is a 113-bit format, which must never stand in for it).
//
// Values are held in the x87's own encoding (sign, biased exponent, 64-bit
// significand with its explicit integer bit) over the x87's range, denormals
// included. Add, subtract, multiply, divide, square root and every conversion
// round their exact result once, to nearest with ties to even, exactly as
// the x87 does at its extended precision; the transcendental functions are
// computed with a 128-bit significand whose lowest bit records whether
// anything was lost, then rounded once.
//
// NaNs and the encodings the x87 refuses follow the x87's rules, in every
// operation and function alike (extended_detail::propagate_nan): a NaN
// operand comes back quieted, of two NaNs the one with the larger
// significand; an unnormal, pseudo-infinity or pseudo-NaN operand gives the
// default NaN, compares unordered and is a NaN to isnan; a pseudo-denormal
// is read as the normal value it stands for.
//
// The free functions below carry <cmath>'s names so that code written for
// long double (`using std::sqrt; sqrt(v)`) serves both types unchanged.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numbers>

namespace tally {

class Extended {
 public:
  static constexpr int exponent_bias = 16383;
  static constexpr std::uint16_t all_ones_exponent = 0x7FFF;
  static constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;

  // +0.
  constexpr Extended() = default;

  // Exact: every float, double and integer of up to 64 bits has a value of
  // this format. Implicit, as the conversions to long double are, so that
  // code written for either type reads the same.
  constexpr Extended(double value);
  constexpr Extended(float value) : Extended(static_cast<double>(value)) {}
  template <std::integral Integer>
    requires(!std::same_as<Integer, bool>)
  constexpr Extended(Integer value)
      : Extended(from_integer(value < 0, magnitude_of(value))) {}

  // A long double converting silently would bring its own format back in.
  Extended(long double) = delete;

  // The encoding, field by field, as the x87 lays it out.
  static constexpr Extended from_fields(bool negative, std::uint16_t biased_exponent,
                                        std::uint64_t significand) {
    Extended value;
    value.sign_and_exponent_ =
        static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | (biased_exponent & 0x7FFFu));
    value.significand_ = significand;
    return value;
  }
  constexpr bool negative() const { return (sign_and_exponent_ & 0x8000u) != 0; }
  constexpr std::uint16_t biased_exponent() const {
    return static_cast<std::uint16_t>(sign_and_exponent_ & 0x7FFFu);
  }
  constexpr std::uint64_t significand() const { return significand_; }

  static constexpr Extended infinity(bool negative = false) {
    return from_fields(negative, all_ones_exponent, integer_bit);
  }
  // The quiet NaN the x87 produces for an invalid operation.
  static constexpr Extended quiet_nan() {
    return from_fields(true, all_ones_exponent, integer_bit | (integer_bit >> 1));
  }
  // A whole number of the given magnitude, exactly; a zero keeps the sign.
  static constexpr Extended from_integer(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return from_fields(negative, 0, 0);
    const int leading_zeros = std::countl_zero(magnitude);
    return from_fields(negative, static_cast<std::uint16_t>(exponent_bias + 63 - leading_zeros),
                       magnitude << leading_zeros);
  }

  // Nearest with ties to even; beyond the largest finite value an infinity,
  // below the smallest a denormal or zero.
  explicit operator double() const;
  explicit operator float() const;

  // Truncated toward zero, like the built-in conversions; for values that
  // fit the integer type.
  template <std::integral Integer>
  explicit operator Integer() const {
    return static_cast<Integer>(truncated());
  }

  constexpr Extended operator-() const {
    Extended value = *this;
    value.sign_and_exponent_ ^= 0x8000u;
    return value;
  }
  constexpr Extended operator+() const { return *this; }

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  Extended& operator+=(Extended other) { return *this = *this + other; }
  Extended& operator-=(Extended other) { return *this = *this - other; }
  Extended& operator*=(Extended other) { return *this = *this * other; }
  Extended& operator/=(Extended other) { return *this = *this / other; }

  // Exact; a NaN is unordered with everything, +0 equals -0.
  friend std::partial_ordering operator<=>(Extended a, Extended b);
  friend bool operator==(Extended a, Extended b) { return (a <=> b) == 0; }

 private:
  template <std::integral Integer>
  static constexpr std::uint64_t magnitude_of(Integer value) {
    if constexpr (std::signed_integral<Integer>) {
      return value < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                       : static_cast<std::uint64_t>(value);
    } else {
      return static_cast<std::uint64_t>(value);
    }
  }
  std::int64_t truncated() const;

  std::uint64_t significand_ = 0;
  std::uint16_t sign_and_exponent_ = 0;
};

constexpr Extended::Extended(double value) {
  const auto bits = __builtin_bit_cast(std::uint64_t, value);
  const bool negative = (bits >> 63) != 0;
  const auto exponent_field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent_field == 0x7FF) {
    // Infinity, or a NaN with its payload kept and made quiet.
    *this = from_fields(negative, all_ones_exponent,
                        integer_bit | (fraction == 0 ? 0 : (integer_bit >> 1) | (fraction << 11)));
    return;
  }
  if (exponent_field == 0) {
    if (fraction == 0) {
      *this = from_fields(negative, 0, 0);
      return;
    }
    // A double denormal is a normal value here.
    const int leading_zeros = std::countl_zero(fraction);
    *this = from_fields(negative, static_cast<std::uint16_t>(exponent_bias - 1022 - (leading_zeros - 11)),
                        fraction << leading_zeros);
    return;
  }
  *this = from_fields(negative, static_cast<std::uint16_t>(exponent_field - 1023 + exponent_bias),
                      integer_bit | (fraction << 11));
}

bool isnan(Extended v);
bool isinf(Extended v);
Extended fabs(Extended v);
// Largest whole number not greater than v.
Extended floor(Extended v);
// Nearest whole number, ties to even.
Extended nearbyint(Extended v);
Extended sqrt(Extended v);
// Radians, for magnitudes below 2^64 (a NaN beyond).
Extended sin(Extended v);
Extended cos(Extended v);
Extended tan(Extended v);
Extended atan(Extended v);
Extended log(Extended v);
Extended exp(Extended v);

}  // namespace tally

namespace std {

template <>
struct numeric_limits<tally::Extended> {
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool is_iec559 = false;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr int radix = 2;
  static constexpr int digits = 64;
  static constexpr int min_exponent = -16381;
  static constexpr int max_exponent = 16384;
  static constexpr tally::Extended min() { return tally::Extended::from_fields(false, 1, tally::Extended::integer_bit); }
  static constexpr tally::Extended max() { return tally::Extended::from_fields(false, 0x7FFE, ~std::uint64_t{0}); }
  static constexpr tally::Extended lowest() { return -max(); }
  static constexpr tally::Extended epsilon() {
    return tally::Extended::from_fields(false, tally::Extended::exponent_bias - 63, tally::Extended::integer_bit);
  }
  static constexpr tally::Extended denorm_min() { return tally::Extended::from_fields(false, 0, 1); }
  static constexpr tally::Extended infinity() { return tally::Extended::infinity(); }
  static constexpr tally::Extended quiet_NaN() { return tally::Extended::quiet_nan(); }
};

// The constants expressions need, rounded to nearest at 64 bits.
namespace numbers {
template <>
inline constexpr tally::Extended log2e_v<tally::Extended> =
    tally::Extended::from_fields(false, 0x3FFF, 0xB8AA3B295C17F0BCu);
template <>
inline constexpr tally::Extended e_v<tally::Extended> =
    tally::Extended::from_fields(false, 0x4000, 0xADF85458A2BB4A9Bu);
template <>
inline constexpr tally::Extended pi_v<tally::Extended> =
    tally::Extended::from_fields(false, 0x4000, 0xC90FDAA22168C235u);
}  // namespace numbers

}  // namespace std
