// Extended's transcendental functions. Each is computed in a wider format
// of our own (a 128-bit significand) from series on a reduced argument, and
// the result is rounded once to 64 bits: the error before that rounding is
// near 2^-120 of the value, so the result is the correctly rounded one
// except in the rarest near-midpoint cases.
//
// Every step of the wider format rounds to odd: its result's lowest bit is
// set whenever bits were lost. A series is summed in 256 bits and rounded
// once, its first negligible term added before it stops. So a value that
// lies just above or below a halfway point of the 64-bit format never comes
// out as that halfway point itself, where rounding to even would pick the
// wrong side: exp(2^-64) is 1 + 2^-64 + 2^-129 + ..., and without that bit
// the 2^-129 falls off and the sum ties.
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "numeric/extended.h"
#include "numeric/extended_rounding.h"

namespace tally {

namespace {

using extended_detail::is_infinite;
using extended_detail::is_zero;
using extended_detail::propagate_nan;
using extended_detail::round_to_extended;
using extended_detail::Uint128;
using extended_detail::unpack;
using extended_detail::Unpacked;

constexpr Uint128 uint128(std::uint64_t high, std::uint64_t low) { return (Uint128{high} << 64) | low; }

constexpr int leading_zeros(Uint128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(n));
}

// significand x 2^(exponent - 127) with the significand's top bit set, or
// zero (significand 0): the value lies in [2^exponent, 2^(exponent+1)). An
// inexact value has its lowest bit set (rounded to odd).
struct Wide {
  bool negative = false;
  int exponent = 0;
  Uint128 significand = 0;
};

// (high x 2^128 + low) x 2^scale, rounded to odd at 128 bits.
constexpr Wide make_wide(bool negative, Uint128 high, Uint128 low, int scale) {
  if (high == 0 && low == 0) return {};
  const int shift = high != 0 ? leading_zeros(high) : 128 + leading_zeros(low);
  Uint128 top = 0, lost = 0;
  if (shift == 0) {
    top = high;
    lost = low;
  } else if (shift < 128) {
    top = (high << shift) | (low >> (128 - shift));
    lost = low << shift;
  } else {
    top = low << (shift - 128);
  }
  return {negative, scale + 255 - shift, top | (lost != 0 ? 1 : 0)};
}

constexpr Wide make_wide(bool negative, Uint128 magnitude, int scale) {
  return make_wide(negative, 0, magnitude, scale);
}

constexpr Wide whole(std::uint64_t n) { return make_wide(false, n, 0); }

Wide wide_of(Extended v) {
  if (is_zero(v)) return {};
  const Unpacked u = unpack(v);
  return make_wide(u.negative, Uint128{u.significand}, u.exponent - 63);
}

Extended rounded(Wide w) {
  if (w.significand == 0) return Extended();
  return round_to_extended(w.negative, w.significand, w.exponent - 127);
}

constexpr Wide operator-(Wide a) {
  a.negative = !a.negative;
  return a;
}

// The whole 256-bit product, rounded to odd.
constexpr Wide operator*(Wide a, Wide b) {
  if (a.significand == 0 || b.significand == 0) return {};
  constexpr Uint128 low_half = ~std::uint64_t{0};
  const Uint128 a1 = a.significand >> 64, a0 = a.significand & low_half;
  const Uint128 b1 = b.significand >> 64, b0 = b.significand & low_half;
  const Uint128 p11 = a1 * b1, p10 = a1 * b0, p01 = a0 * b1, p00 = a0 * b0;
  const Uint128 middle = (p10 & low_half) + (p01 & low_half) + (p00 >> 64);
  const Uint128 high = p11 + (p10 >> 64) + (p01 >> 64) + (middle >> 64);
  const Uint128 low = (middle << 64) | (p00 & low_half);
  return make_wide(a.negative != b.negative, high, low, a.exponent + b.exponent - 254);
}

// The exact sum in 256 bits (the smaller operand's bits beyond them kept as
// a sticky bit), rounded to odd.
constexpr Wide operator+(Wide a, Wide b) {
  if (b.significand == 0) return a;
  if (a.significand == 0) return b;
  if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand))
    std::swap(a, b);
  // Both with one bit of room above for a carry; the smaller one aligned.
  const int shift = 1 + a.exponent - b.exponent;
  const Uint128 x_high = a.significand >> 1, x_low = a.significand << 127;
  Uint128 y_high = 0, y_low = 0;
  if (shift < 128) {
    y_high = b.significand >> shift;
    y_low = b.significand << (128 - shift);
  } else if (shift == 128) {
    y_low = b.significand;
  } else if (shift < 256) {
    y_low = (b.significand >> (shift - 128)) |
            ((b.significand & ((Uint128{1} << (shift - 128)) - 1)) != 0 ? 1 : 0);
  } else {
    y_low = 1;
  }
  Uint128 high = 0, low = 0;
  if (a.negative == b.negative) {
    low = x_low + y_low;
    high = x_high + y_high + (low < x_low ? 1 : 0);
  } else {
    low = x_low - y_low;
    high = x_high - y_high - (x_low < y_low ? 1 : 0);
  }
  return make_wide(a.negative, high, low, a.exponent - 254);
}

constexpr Wide operator-(Wide a, Wide b) { return a + -b; }

// 128 quotient bits by long division, its top bit set, and a nonzero
// remainder as the sticky bit; b is never zero here.
constexpr Wide operator/(Wide a, Wide b) {
  if (a.significand == 0) return {};
  const int steps = a.significand < b.significand ? 129 : 128;
  Uint128 rest = a.significand, quotient = 0;
  bool carry = false;
  for (int i = 0; i < steps; ++i) {
    quotient <<= 1;
    if (carry || rest >= b.significand) {
      rest -= b.significand;
      quotient |= 1;
    }
    carry = (rest >> 127) != 0;
    rest <<= 1;
  }
  if (carry || rest != 0) quotient |= 1;
  return make_wide(a.negative != b.negative, quotient, a.exponent - b.exponent - steps + 1);
}

constexpr Wide scaled(Wide a, int power_of_two) {
  if (a.significand != 0) a.exponent += power_of_two;
  return a;
}

constexpr Wide one = whole(1);
constexpr Wide half_pi = {false, 0, uint128(0xC90FDAA22168C234u, 0xC4C6628B80DC1CD1u)};
// Rounded to odd, as every inexact value of this format.
constexpr Wide two_over_pi = {false, -1, uint128(0xA2F9836E4E441529u, 0xFC2757D1F534DDC1u)};
constexpr Wide ln2 = {false, -1, uint128(0xB17217F7D1CF79ABu, 0xC9E3B39803F2F6AFu)};

constexpr int table_size = 64;

// 1/k for the series of log and atan.
constexpr std::array<Wide, table_size> inverses = [] {
  std::array<Wide, table_size> table{};
  for (int k = 1; k < table_size; ++k) table[k] = one / whole(static_cast<std::uint64_t>(k));
  return table;
}();

// 1/k! for the series of exp, sin and cos.
constexpr std::array<Wide, table_size> inverse_factorials = [] {
  std::array<Wide, table_size> table{};
  table[0] = one;
  for (int k = 1; k < table_size; ++k) table[k] = table[k - 1] * inverses[k];
  return table;
}();

// A series' sum, held in 256 bits below a top fixed by its first term, so
// that adding and subtracting its terms loses nothing the 128 bits of the
// result need; rounded to odd once, at the end. The terms of every series
// here fall off fast enough that the sum keeps the first term's sign and
// stays below twice its magnitude.
class SeriesSum {
 public:
  explicit SeriesSum(Wide first) : negative_(first.negative), first_exponent_(first.exponent) { add(first); }

  void add(Wide term) {
    if (term.significand == 0) return;
    // The term's top bit at 254 - (how far it lies below the first term).
    const int shift = 127 - (first_exponent_ - term.exponent);
    Uint128 high = 0, low = 0;
    if (shift >= 0) {
      high = shift == 0 ? 0 : term.significand >> (128 - shift);
      low = term.significand << shift;
    } else if (shift > -128) {
      low = (term.significand >> -shift) | ((term.significand & ((Uint128{1} << -shift) - 1)) != 0 ? 1 : 0);
    } else {
      low = 1;
    }
    if (term.negative == negative_) {
      low_ += low;
      high_ += high + (low_ < low ? 1 : 0);
    } else {
      const Uint128 borrow = low_ < low ? 1 : 0;
      low_ -= low;
      high_ -= high + borrow;
    }
  }
  void subtract(Wide term) { add(-term); }

  // A term this far below the first no longer reaches the result's 128
  // bits: the series adds it, for the sign of all that follows, and stops.
  bool negligible(Wide term) const {
    return term.significand == 0 || term.exponent < first_exponent_ - 130;
  }

  Wide value() const { return make_wide(negative_, high_, low_, first_exponent_ - 254); }

 private:
  bool negative_;
  int first_exponent_;
  Uint128 high_ = 0, low_ = 0;
};

// sum of r^n/n!
Wide exp_series(Wide r) {
  SeriesSum sum(one);
  Wide power = one;
  for (int n = 1; n < table_size; ++n) {
    power = power * r;
    const Wide term = power * inverse_factorials[n];
    sum.add(term);
    if (sum.negligible(term)) break;
  }
  return sum.value();
}

// sum of (-1)^n first r^(2n) / (2n + k)!, the series of sin r (first r,
// k 1) and of cos r (first 1, k 0), for |r| up to about pi/4.
Wide alternating_factorial_series(Wide first, Wide r, int k) {
  const Wide square = r * r;
  SeriesSum sum(first);
  Wide power = first;
  for (int n = 1; 2 * n + k < table_size; ++n) {
    power = power * square;
    const Wide term = power * inverse_factorials[2 * n + k];
    if (n % 2 != 0) {
      sum.subtract(term);
    } else {
      sum.add(term);
    }
    if (sum.negligible(term)) break;
  }
  return sum.value();
}

Wide sine_series(Wide r) { return alternating_factorial_series(r, r, 1); }
Wide cosine_series(Wide r) { return alternating_factorial_series(one, r, 0); }

// sum of s^(2n+1)/(2n+1), alternating in sign for atan, all added for atanh.
Wide odd_power_series(Wide s, bool alternating) {
  const Wide square = s * s;
  SeriesSum sum(s);
  Wide power = s;
  for (int n = 1; 2 * n + 1 < table_size; ++n) {
    power = power * square;
    const Wide term = power * inverses[2 * n + 1];
    if (alternating && n % 2 != 0) {
      sum.subtract(term);
    } else {
      sum.add(term);
    }
    if (sum.negligible(term)) break;
  }
  return sum.value();
}

Wide square_root(Wide a) {
  // The correctly rounded 64-bit root, then one Newton step to 128 bits.
  const Wide root = wide_of(sqrt(rounded(a)));
  return scaled(root + a / root, -1);
}

// pi/2 to 255 bits as a fixed-point integer, pi/2 x 2^254 rounded down,
// lowest 64 bits first: enough that k x pi/2 for any k below 2^64 is off by
// less than 2^-190, far below the smallest remainder a 64-bit argument leaves.
constexpr int half_pi_fraction_bits = 254;
constexpr std::array<std::uint64_t, 4> half_pi_fixed = {
    0x0105DF531D89CD91u, 0x948127044533E63Au, 0x62633145C06E0E68u, 0x6487ED5110B4611Au};

using Fixed = std::array<std::uint64_t, 5>;

// The argument, a quarter-turn count and the remainder after that many
// quarter turns, |remainder| at most about pi/4.
struct Reduced {
  unsigned quadrant = 0;
  Wide remainder;
};

// For finite 0 <= v < 2^64.
Reduced reduce(Extended v) {
  const Wide x = wide_of(v);
  if (x.significand == 0 || x.exponent < -1) return {0, x};
  // The nearest whole number of quarter turns.
  const Wide turns = x * two_over_pi;
  std::uint64_t k = 0;
  if (turns.exponent == -1) {
    k = 1;
  } else if (turns.exponent >= 0) {
    const int fraction_bits = 127 - turns.exponent;
    k = static_cast<std::uint64_t>(turns.significand >> fraction_bits) +
        static_cast<std::uint64_t>((turns.significand >> (fraction_bits - 1)) & 1);
  }
  if (k == 0) return {0, x};

  // x - k pi/2 exactly enough, in fixed point with 254 fraction bits.
  const Unpacked u = unpack(v);
  Fixed argument{};
  const int shift = u.exponent - 63 + half_pi_fraction_bits;
  argument[static_cast<std::size_t>(shift / 64)] = u.significand << (shift % 64);
  if (shift % 64 != 0) argument[static_cast<std::size_t>(shift / 64 + 1)] = u.significand >> (64 - shift % 64);
  Fixed multiple{};
  Uint128 carry = 0;
  for (std::size_t i = 0; i < half_pi_fixed.size(); ++i) {
    const Uint128 product = Uint128{half_pi_fixed[i]} * k + carry;
    multiple[i] = static_cast<std::uint64_t>(product);
    carry = product >> 64;
  }
  multiple[4] = static_cast<std::uint64_t>(carry);

  bool negative = false;
  const Fixed* larger = &argument;
  const Fixed* smaller = &multiple;
  for (std::size_t i = argument.size(); i-- > 0;) {
    if (argument[i] != multiple[i]) {
      if (argument[i] < multiple[i]) {
        negative = true;
        std::swap(larger, smaller);
      }
      break;
    }
  }
  Fixed difference{};
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < difference.size(); ++i) {
    const std::uint64_t subtrahend = (*smaller)[i];
    const std::uint64_t result = (*larger)[i] - subtrahend - borrow;
    borrow = ((*larger)[i] < subtrahend || ((*larger)[i] - subtrahend) < borrow) ? 1 : 0;
    difference[i] = result;
  }

  // The top 128 bits of the difference.
  int top = -1;
  for (std::size_t i = difference.size(); i-- > 0;) {
    if (difference[i] != 0) {
      top = static_cast<int>(i) * 64 + 63 - std::countl_zero(difference[i]);
      break;
    }
  }
  const unsigned quadrant = static_cast<unsigned>(k & 3);
  if (top < 0) return {quadrant, {}};
  const auto bits_from = [&](int low) {  // bits low .. low+63 of the difference
    if (low <= -64) return std::uint64_t{0};
    if (low < 0) return difference[0] << -low;
    const auto limb = static_cast<std::size_t>(low / 64);
    const int offset = low % 64;
    const std::uint64_t lower = limb < difference.size() ? difference[limb] >> offset : 0;
    const std::uint64_t upper =
        offset != 0 && limb + 1 < difference.size() ? difference[limb + 1] << (64 - offset) : 0;
    return lower | upper;
  };
  // What lies below the 128 bits, as the sticky bit.
  const int below = top - 127;
  bool lost = false;
  for (std::size_t i = 0; i < difference.size() && static_cast<int>(i) * 64 < below; ++i) {
    const int bits = below - static_cast<int>(i) * 64;
    lost = lost || (bits >= 64 ? difference[i] : difference[i] & ((std::uint64_t{1} << bits) - 1)) != 0;
  }
  const Uint128 window = uint128(bits_from(top - 63), bits_from(top - 127)) | (lost ? 1 : 0);
  return {quadrant, make_wide(negative, window, top - 127 - half_pi_fraction_bits)};
}

// Below this magnitude the quarter turns are counted exactly.
bool reducible(Extended v) { return is_zero(v) || unpack(v).exponent < 64; }

}  // namespace

Extended sin(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_infinite(v) || !reducible(v)) return Extended::quiet_nan();
  if (is_zero(v)) return v;
  const Reduced reduced = reduce(fabs(v));
  Wide result = reduced.quadrant % 2 == 0 ? sine_series(reduced.remainder) : cosine_series(reduced.remainder);
  if (reduced.quadrant >= 2) result = -result;
  return rounded(v.negative() ? -result : result);
}

Extended cos(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_infinite(v) || !reducible(v)) return Extended::quiet_nan();
  if (is_zero(v)) return Extended(1);
  const Reduced reduced = reduce(fabs(v));
  Wide result = reduced.quadrant % 2 == 0 ? cosine_series(reduced.remainder) : sine_series(reduced.remainder);
  if (reduced.quadrant == 1 || reduced.quadrant == 2) result = -result;
  return rounded(result);
}

Extended tan(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_infinite(v) || !reducible(v)) return Extended::quiet_nan();
  if (is_zero(v)) return v;
  const Reduced reduced = reduce(fabs(v));
  const Wide sine = sine_series(reduced.remainder);
  const Wide cosine = cosine_series(reduced.remainder);
  const Wide result = reduced.quadrant % 2 == 0 ? sine / cosine : -(cosine / sine);
  return rounded(v.negative() ? -result : result);
}

Extended atan(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_zero(v)) return v;
  if (is_infinite(v)) return rounded(v.negative() ? -half_pi : half_pi);
  const bool beyond_one = fabs(v) > Extended(1);
  Wide y = wide_of(fabs(v));
  if (beyond_one) y = one / y;
  // atan y = 2 atan(y / (1 + sqrt(1 + y^2))), twice: y at most tan(pi/16).
  for (int i = 0; i < 2; ++i) y = y / (one + square_root(one + y * y));
  Wide result = scaled(odd_power_series(y, true), 2);
  if (beyond_one) result = half_pi - result;
  return rounded(v.negative() ? -result : result);
}

Extended log(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_zero(v)) return Extended::infinity(true);
  if (v.negative()) return Extended::quiet_nan();
  if (is_infinite(v)) return v;
  // v = 2^e x m with m in [sqrt(1/2), sqrt(2)); log m = 2 atanh((m-1)/(m+1)).
  const Unpacked u = unpack(v);
  constexpr std::uint64_t sqrt2_significand = 0xB504F333F9DE6484u;
  const bool above_sqrt2 = u.significand > sqrt2_significand;
  const int e = u.exponent + (above_sqrt2 ? 1 : 0);
  const Wide m = make_wide(false, Uint128{u.significand}, above_sqrt2 ? -64 : -63);
  const Wide s = (m - one) / (m + one);
  const Wide log_m = scaled(odd_power_series(s, false), 1);
  Wide e_ln2 = whole(static_cast<std::uint64_t>(e < 0 ? -e : e)) * ln2;
  if (e < 0) e_ln2 = -e_ln2;
  return rounded(e_ln2 + log_m);
}

Extended exp(Extended v) {
  if (const auto nan = propagate_nan(v)) return *nan;
  if (is_infinite(v)) return v.negative() ? Extended() : v;
  if (is_zero(v)) return Extended(1);
  // Far enough out the result is an infinity, or below half the smallest
  // denormal.
  if (v > Extended(11400)) return Extended::infinity();
  if (v < Extended(-11500)) return Extended();
  // v = k ln2 + r, |r| about ln2/2 at most; e^v = 2^k e^r.
  const double estimate = static_cast<double>(v) * 1.4426950408889634;
  const auto k = static_cast<int>(estimate + (estimate < 0 ? -0.5 : 0.5));
  Wide k_ln2 = whole(static_cast<std::uint64_t>(k < 0 ? -k : k)) * ln2;
  if (k < 0) k_ln2 = -k_ln2;
  return rounded(scaled(exp_series(wide_of(v) - k_ln2), k));
}

}  // namespace tally
