// The arithmetic of the programs: single-precision variables, expressions in
// the x87 double-extended format, integer rounding with ties to even, and the
// functions of the result screens with their domains. Every failure stops
// the program through error_stop; functions that can fail take the raising
// site so that the error line names the step of the screen that failed.
#pragma once

#include <cfloat>
#include <cstdint>
#include <limits>

#include "base/source_location.h"
#include "numeric/extended.h"

namespace tally {

// Expressions are evaluated with a 64-bit significand and a 15-bit exponent:
// in the compiler's long double where that is the x87's 80-bit format (told
// by the format itself: its significand, its largest exponent and its
// smallest normal one, which m68k's otherwise alike format does not share),
// in the software Extended everywhere else (and where a build asks for it
// with TALLY_SOFTWARE_EXTENDED, to compare the two on one machine).
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381 && !defined(TALLY_SOFTWARE_EXTENDED)
using Evaluation = long double;
#else
using Evaluation = Extended;
#endif
static_assert(std::numeric_limits<Evaluation>::digits == 64 &&
                  std::numeric_limits<Evaluation>::max_exponent == 16384,
              "the evaluation format has a 64-bit significand and the x87's exponent range");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "float and double must be IEEE 754 binary32 and binary64");

// Nearest single, ties to even; error 6 when the rounded magnitude is beyond
// the largest single. Too small a value becomes a denormal or 0.
float to_single(Evaluation v, SourceLocation where = SourceLocation::current());

// Nearest integer, ties to even; error 6 when it does not fit.
std::int16_t to_int16(Evaluation v, SourceLocation where = SourceLocation::current());
std::int32_t to_int32(Evaluation v, SourceLocation where = SourceLocation::current());

// Largest whole number not greater than v.
Evaluation floor_to_whole(Evaluation v);
Evaluation absolute_value(Evaluation v);

// Error 5 for v < 0.
Evaluation square_root(Evaluation v, SourceLocation where = SourceLocation::current());

// Radians; error 5 when the magnitude exceeds 2147483648.
Evaluation sine(Evaluation v, SourceLocation where = SourceLocation::current());
Evaluation cosine(Evaluation v, SourceLocation where = SourceLocation::current());
Evaluation tangent(Evaluation v, SourceLocation where = SourceLocation::current());

// Principal value, -pi/2 to pi/2.
Evaluation arctangent(Evaluation v);

// v to the whole power n (2 to 5 in the tool).
Evaluation power(Evaluation v, int n);

// Error 5 for v <= 0.
Evaluation natural_log(Evaluation v, SourceLocation where = SourceLocation::current());

// e to the v; error 6 when v * log2(e) >= 32767.5, 0 when it is <= -32767.5.
Evaluation exponential(Evaluation v, SourceLocation where = SourceLocation::current());

}  // namespace tally
