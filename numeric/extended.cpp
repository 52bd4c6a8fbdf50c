#include "numeric/extended.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "numeric/extended_rounding.h"

namespace tally {

using extended_detail::round_to_extended;
using extended_detail::Uint128;
using extended_detail::Unpacked;

namespace extended_detail {

// A NaN or an infinity has its integer bit set; without it the encoding
// is a pseudo-NaN or pseudo-infinity, which is_unsupported names.
bool is_nan(Extended v) {
  return v.biased_exponent() == Extended::all_ones_exponent && (v.significand() & Extended::integer_bit) != 0 &&
         (v.significand() << 1) != 0;
}
bool is_infinite(Extended v) {
  return v.biased_exponent() == Extended::all_ones_exponent && v.significand() == Extended::integer_bit;
}
bool is_zero(Extended v) { return v.biased_exponent() == 0 && v.significand() == 0; }
bool is_unsupported(Extended v) {
  return v.biased_exponent() != 0 && (v.significand() & Extended::integer_bit) == 0;
}

Extended canonical(Extended v) {
  if (v.biased_exponent() == 0 && (v.significand() & Extended::integer_bit) != 0)
    return Extended::from_fields(v.negative(), 1, v.significand());
  return v;
}

namespace {
Extended quieted(Extended nan) {
  return Extended::from_fields(nan.negative(), nan.biased_exponent(), nan.significand() | (Extended::integer_bit >> 1));
}
}  // namespace

std::optional<Extended> propagate_nan(Extended a) {
  if (is_unsupported(a)) return Extended::quiet_nan();
  if (is_nan(a)) return quieted(a);
  return std::nullopt;
}

std::optional<Extended> propagate_nan(Extended a, Extended b) {
  if (is_unsupported(a) || is_unsupported(b)) return Extended::quiet_nan();
  if (!is_nan(b)) return propagate_nan(a);
  if (!is_nan(a)) return quieted(b);
  if (a.significand() != b.significand()) return quieted(a.significand() > b.significand() ? a : b);
  return quieted(a.negative() ? b : a);
}

Unpacked unpack(Extended v) {
  if (v.significand() == 0) return {v.negative(), 0, 0};
  // A denormal has the exponent of the smallest normal and no integer bit.
  const int biased = v.biased_exponent() == 0 ? 1 : v.biased_exponent();
  const int leading_zeros = std::countl_zero(v.significand());
  return {v.negative(), biased - Extended::exponent_bias - leading_zeros,
          v.significand() << leading_zeros};
}

Extended round_to_extended(bool negative, Uint128 magnitude, int scale) {
  if (magnitude == 0) return Extended::from_fields(false, 0, 0);
  constexpr int min_normal_exponent = 1 - Extended::exponent_bias;
  constexpr int max_exponent = Extended::exponent_bias;
  // Normalise: the top bit to bit 127, the value in [2^exponent, 2^(exponent+1)).
  const int leading_zeros = std::countl_zero(static_cast<std::uint64_t>(magnitude >> 64)) +
                            ((magnitude >> 64) == 0 ? std::countl_zero(static_cast<std::uint64_t>(magnitude)) : 0);
  const Uint128 normalised = magnitude << leading_zeros;
  int exponent = scale + 127 - leading_zeros;
  if (exponent > max_exponent) return Extended::infinity(negative);

  // Bits dropped: 64 for a normal result, more for a denormal one.
  const bool denormal = exponent < min_normal_exponent;
  const int dropped = 64 + (denormal ? min_normal_exponent - exponent : 0);
  if (dropped > 128) return Extended::from_fields(negative, 0, 0);
  std::uint64_t kept;
  Uint128 rest, half;
  if (dropped == 128) {
    kept = 0;
    rest = normalised;
    half = Uint128{1} << 127;
  } else {
    kept = static_cast<std::uint64_t>(normalised >> dropped);
    rest = normalised & ((Uint128{1} << dropped) - 1);
    half = Uint128{1} << (dropped - 1);
  }
  if (rest > half || (rest == half && (kept & 1) != 0)) {
    ++kept;
    if (kept == 0) {  // carried out of 64 bits: the next power of two
      kept = Extended::integer_bit;
      ++exponent;
      if (exponent > max_exponent) return Extended::infinity(negative);
    }
  }
  if (denormal) {
    // Rounding up may reach the smallest normal value: its integer bit set.
    return Extended::from_fields(negative, (kept & Extended::integer_bit) != 0 ? 1 : 0, kept);
  }
  return Extended::from_fields(negative, static_cast<std::uint16_t>(exponent + Extended::exponent_bias),
                               kept);
}

}  // namespace extended_detail

using extended_detail::canonical;
using extended_detail::is_infinite;
using extended_detail::is_nan;
using extended_detail::is_unsupported;
using extended_detail::is_zero;
using extended_detail::propagate_nan;
using extended_detail::unpack;

namespace {

// Shifts right, folding every bit shifted out into the lowest bit, so that
// rounding still sees that the value lies above the truncated one.
Uint128 shift_right_sticky(Uint128 value, int count) {
  if (count == 0) return value;
  if (count >= 128) return value != 0 ? 1 : 0;
  const bool lost = (value & ((Uint128{1} << count) - 1)) != 0;
  return (value >> count) | (lost ? 1 : 0);
}

// Rounds a value with a 64-bit significand to an IEEE format of the given
// precision (counting the hidden bit) and exponent range, returning its bits.
template <int precision, int min_exponent, int max_exponent>
std::uint64_t to_ieee_bits(Extended v) {
  constexpr int fraction_bits = precision - 1;
  constexpr int total_bits = fraction_bits + 1 + std::bit_width(static_cast<unsigned>(2 * max_exponent - 1));
  const std::uint64_t sign = v.negative() ? std::uint64_t{1} << (total_bits - 1) : 0;
  constexpr std::uint64_t exponent_all_ones = static_cast<std::uint64_t>(2 * max_exponent - 1);
  const std::uint64_t infinity = exponent_all_ones << fraction_bits;
  // A NaN keeps the top of its payload and is quiet; an unsupported
  // operand gives the default NaN.
  if (const auto nan = propagate_nan(v)) {
    const std::uint64_t nan_sign = nan->negative() ? std::uint64_t{1} << (total_bits - 1) : 0;
    return nan_sign | infinity | ((nan->significand() & ~Extended::integer_bit) >> (63 - fraction_bits));
  }
  if (is_infinite(v)) return sign | infinity;
  if (is_zero(v)) return sign;
  const Unpacked u = unpack(v);
  const bool denormal = u.exponent < min_exponent;
  const int dropped = 64 - precision + (denormal ? min_exponent - u.exponent : 0);
  if (dropped > 64) return sign;
  std::uint64_t kept, rest, half;
  if (dropped == 64) {
    kept = 0;
    rest = u.significand;
    half = std::uint64_t{1} << 63;
  } else {
    kept = u.significand >> dropped;
    rest = u.significand & ((std::uint64_t{1} << dropped) - 1);
    half = std::uint64_t{1} << (dropped - 1);
  }
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  // A denormal's bits are its significand; one that rounded up to the
  // smallest normal carries into the exponent field by itself, and so does
  // a normal significand that rounded up to the next power of two.
  if (denormal) return sign | kept;
  const int biased = u.exponent + max_exponent - 1;
  if (biased >= static_cast<int>(exponent_all_ones)) return sign | infinity;
  const std::uint64_t bits = (static_cast<std::uint64_t>(biased - 1) << fraction_bits) + kept;
  if (bits >= infinity) return sign | infinity;
  return sign | bits;
}

}  // namespace

Extended::operator double() const {
  return __builtin_bit_cast(double, to_ieee_bits<53, -1022, 1024>(*this));
}

Extended::operator float() const {
  return __builtin_bit_cast(float, static_cast<std::uint32_t>(to_ieee_bits<24, -126, 128>(*this)));
}

std::int64_t Extended::truncated() const {
  // The x87's integer indefinite for what it cannot convert.
  if (is_nan(*this) || is_unsupported(*this)) return INT64_MIN;
  if (is_zero(*this)) return 0;
  if (is_infinite(*this)) return negative() ? INT64_MIN : INT64_MAX;
  const Unpacked u = unpack(*this);
  if (u.exponent < 0) return 0;
  if (u.exponent >= 63) return negative() ? INT64_MIN : INT64_MAX;
  const auto magnitude = static_cast<std::int64_t>(u.significand >> (63 - u.exponent));
  return negative() ? -magnitude : magnitude;
}

Extended operator+(Extended a, Extended b) {
  if (const auto nan = propagate_nan(a, b)) return *nan;
  a = canonical(a);
  b = canonical(b);
  if (is_infinite(a)) {
    if (is_infinite(b) && a.negative() != b.negative()) return Extended::quiet_nan();
    return a;
  }
  if (is_infinite(b)) return b;
  if (is_zero(a) && is_zero(b)) return Extended::from_fields(a.negative() && b.negative(), 0, 0);
  if (is_zero(a)) return b;
  if (is_zero(b)) return a;

  Unpacked larger = unpack(a), smaller = unpack(b);
  if (smaller.exponent > larger.exponent ||
      (smaller.exponent == larger.exponent && smaller.significand > larger.significand))
    std::swap(larger, smaller);
  // Both significands with 63 bits below them and one bit of room above for
  // a carry; the smaller one aligned, whatever falls off kept as sticky.
  const Uint128 x = Uint128{larger.significand} << 63;
  const Uint128 y = shift_right_sticky(Uint128{smaller.significand} << 63, larger.exponent - smaller.exponent);
  const int scale = larger.exponent - 126;
  if (larger.negative == smaller.negative) return round_to_extended(larger.negative, x + y, scale);
  // An exact cancellation gives +0 when rounding to nearest.
  return round_to_extended(larger.negative, x - y, scale);
}

Extended operator-(Extended a, Extended b) {
  // A NaN subtrahend keeps its own sign.
  if (const auto nan = propagate_nan(a, b)) return *nan;
  return a + -b;
}

Extended operator*(Extended a, Extended b) {
  const bool negative = a.negative() != b.negative();
  if (const auto nan = propagate_nan(a, b)) return *nan;
  if (is_infinite(a) || is_infinite(b)) {
    if (is_zero(a) || is_zero(b)) return Extended::quiet_nan();
    return Extended::infinity(negative);
  }
  if (is_zero(a) || is_zero(b)) return Extended::from_fields(negative, 0, 0);
  const Unpacked x = unpack(a), y = unpack(b);
  // The product of two 64-bit significands is exact in 128 bits.
  return round_to_extended(negative, Uint128{x.significand} * y.significand, x.exponent + y.exponent - 126);
}

Extended operator/(Extended a, Extended b) {
  const bool negative = a.negative() != b.negative();
  // An unnormal zero divisor among the unsupported operands: the default
  // NaN, never a division by a zero significand.
  if (const auto nan = propagate_nan(a, b)) return *nan;
  if (is_infinite(a)) return is_infinite(b) ? Extended::quiet_nan() : Extended::infinity(negative);
  if (is_infinite(b)) return Extended::from_fields(negative, 0, 0);
  if (is_zero(b)) return is_zero(a) ? Extended::quiet_nan() : Extended::infinity(negative);
  if (is_zero(a)) return Extended::from_fields(negative, 0, 0);
  const Unpacked x = unpack(a), y = unpack(b);
  // The ratio of the significands brought into [1, 2): its integer bit, 64
  // fraction bits from one 128-by-64 division, and the remainder as sticky.
  Uint128 dividend = x.significand;
  int scale = x.exponent - y.exponent;
  if (x.significand < y.significand) {
    dividend <<= 1;
    --scale;
  }
  const Uint128 fraction_dividend = (dividend - y.significand) << 64;
  const Uint128 fraction = fraction_dividend / y.significand;
  const bool inexact = fraction_dividend % y.significand != 0;
  const Uint128 quotient = (((Uint128{1} << 64) | fraction) << 1) | (inexact ? 1 : 0);
  return round_to_extended(negative, quotient, scale - 65);
}

std::partial_ordering operator<=>(Extended a, Extended b) {
  if (propagate_nan(a, b)) return std::partial_ordering::unordered;
  a = canonical(a);
  b = canonical(b);
  if (is_zero(a) && is_zero(b)) return std::partial_ordering::equivalent;
  // Within one sign the encodings order as the magnitudes do.
  const auto magnitude = [](Extended v) {
    return (Uint128{v.biased_exponent()} << 64) | v.significand();
  };
  if (a.negative() != b.negative())
    return a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
  const Uint128 ma = magnitude(a), mb = magnitude(b);
  if (ma == mb) return std::partial_ordering::equivalent;
  return (ma < mb) != a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
}

bool isnan(Extended v) { return is_nan(v) || is_unsupported(v); }
bool isinf(Extended v) { return is_infinite(v); }

Extended fabs(Extended v) { return Extended::from_fields(false, v.biased_exponent(), v.significand()); }

Extended floor(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_infinite(v) || is_zero(v)) return v;
  const Unpacked u = unpack(v);
  if (u.exponent >= 63) return v;
  if (u.exponent < 0) return v.negative() ? Extended(-1) : Extended(0);
  const int fraction_bits = 63 - u.exponent;
  std::uint64_t whole = u.significand >> fraction_bits;
  const bool has_fraction = (u.significand & ((std::uint64_t{1} << fraction_bits) - 1)) != 0;
  if (v.negative() && has_fraction) ++whole;
  return Extended::from_integer(v.negative(), whole);
}

Extended nearbyint(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_infinite(v) || is_zero(v)) return v;
  const Unpacked u = unpack(v);
  if (u.exponent >= 63) return v;
  if (u.exponent < -1) return Extended::from_fields(v.negative(), 0, 0);
  if (u.exponent == -1) {
    // [0.5, 1): exactly one half goes to the even 0.
    return Extended::from_integer(v.negative(), u.significand == Extended::integer_bit ? 0 : 1);
  }
  const int fraction_bits = 63 - u.exponent;
  std::uint64_t whole = u.significand >> fraction_bits;
  const std::uint64_t fraction = u.significand & ((std::uint64_t{1} << fraction_bits) - 1);
  const std::uint64_t half = std::uint64_t{1} << (fraction_bits - 1);
  if (fraction > half || (fraction == half && (whole & 1) != 0)) ++whole;
  return Extended::from_integer(v.negative(), whole);
}

namespace {

// floor(sqrt(n)), digit by digit.
std::uint64_t integer_square_root(Uint128 n, Uint128& remainder) {
  Uint128 rest = n, root = 0, bit = Uint128{1} << 126;
  while (bit > rest) bit >>= 2;
  while (bit != 0) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  remainder = rest;
  return static_cast<std::uint64_t>(root);
}

}  // namespace

Extended sqrt(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_zero(v)) return v;
  if (v.negative()) return Extended::quiet_nan();
  if (is_infinite(v)) return v;
  const Unpacked u = unpack(v);
  // An even power of two outside, 127 or 128 bits inside: a 64-bit root,
  // then whether the exact root lies above the midpoint after it and whether
  // it is inexact. A root is never exactly a midpoint.
  const bool odd = (u.exponent & 1) != 0;
  const Uint128 radicand = Uint128{u.significand} << (odd ? 64 : 63);
  const int scale = u.exponent - (odd ? 127 : 126);
  Uint128 remainder = 0;
  const std::uint64_t root = integer_square_root(radicand, remainder);
  const Uint128 bits = (Uint128{root} << 2) | (remainder > root ? 2 : 0) | (remainder != 0 ? 1 : 0);
  return round_to_extended(false, bits, scale / 2 - 2);
}

}  // namespace tally
