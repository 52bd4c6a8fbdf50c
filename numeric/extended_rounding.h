// The pieces Extended's arithmetic and its functions share: a value taken
// apart into sign, exponent and a 64-bit significand, and the one rounding
// step every result goes through.
#pragma once

#include <cstdint>

#include "numeric/extended.h"

namespace tally::extended_detail {

__extension__ typedef unsigned __int128 Uint128;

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
// For finite nonzero values (a zero gives a zero significand).
Unpacked unpack(Extended v);

// magnitude x 2^scale rounded to nearest, ties to even, to the extended
// format: an infinity beyond its largest value, a denormal or a zero below
// its smallest normal one. Bits below the 66th significant one may only say
// whether anything was lost (a "sticky" bit), and a zero magnitude is +0.
Extended round_to_extended(bool negative, Uint128 magnitude, int scale);

}  // namespace tally::extended_detail
