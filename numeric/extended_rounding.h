// The pieces Extended's arithmetic and its functions share: a value taken
// apart into sign, exponent and a 64-bit significand, and the one rounding
// step every result goes through.
#pragma once

#include <cstdint>
#include <optional>

#include "numeric/extended.h"
#include "numeric/uint128.h"

namespace tally::extended_detail {

using Uint128 = tally::Uint128;

// A finite nonzero value, significand x 2^(exponent - 63), with the
// significand's top bit set: a denormal is normalised here, its exponent
// below the normal range.
struct Unpacked {
  bool negative = false;
  int exponent = 0;
  std::uint64_t significand = 0;
};

bool is_nan(Extended v);
bool is_infinite(Extended v);
bool is_zero(Extended v);
// An encoding the x87 refuses as an operand: an unnormal (exponent set,
// integer bit clear, an unnormal zero among them), a pseudo-infinity or a
// pseudo-NaN (exponent all ones, integer bit clear).
bool is_unsupported(Extended v);
// A pseudo-denormal (exponent 0, integer bit set) as the normal value of
// the same magnitude, as the x87 reads it; every other value unchanged.
Extended canonical(Extended v);

// What an operation gives, as the x87 does, when an operand is a NaN or
// unsupported: the default NaN for an unsupported operand; else the NaN
// operand quieted, and of two NaNs the one with the larger significand (a
// quiet one has the larger), the positive one of two equal, quieted. Empty
// when every operand is a number, infinities and zeros included.
std::optional<Extended> propagate_nan(Extended a);
std::optional<Extended> propagate_nan(Extended a, Extended b);
// For finite nonzero values (a zero gives a zero significand).
Unpacked unpack(Extended v);

// magnitude x 2^scale rounded to nearest, ties to even, to the extended
// format: an infinity beyond its largest value, a denormal or a zero below
// its smallest normal one. Bits below the 66th significant one may only say
// whether anything was lost (a "sticky" bit), and a zero magnitude is +0.
Extended round_to_extended(bool negative, Uint128 magnitude, int scale);

}  // namespace tally::extended_detail
