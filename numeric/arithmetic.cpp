#include "numeric/arithmetic.h"

#include <cmath>
#include <numbers>

#include "base/stop.h"

namespace tally {

namespace {

// The functions below are called unqualified after a using-declaration of
// <cmath>'s, so that argument-dependent lookup finds Extended's own where
// it is the evaluation type.

// The trigonometric functions accept magnitudes up to 2^31 inclusive.
constexpr Evaluation largest_angle = 2147483648.0;

// Beyond this binary exponent e^v is an overflow of the operation itself;
// at or below its negative it is taken as 0.
constexpr Evaluation exponent_limit = 32767.5;

// Nearest whole number, ties to even (the rounding mode is never changed
// from round-to-nearest, so nearbyintl rounds exactly that way).
Evaluation nearest_whole(Evaluation v) {
  using std::nearbyint;
  return nearbyint(v);
}

}  // namespace

float to_single(Evaluation v, SourceLocation where) {
  // One rounding straight from the evaluation format, ties to even; a result
  // beyond the largest single rounds to infinity.
  const float single = static_cast<float>(v);
  if (std::isinf(single) || std::isnan(single)) error_stop(overflow, where);
  return single;
}

std::int16_t to_int16(Evaluation v, SourceLocation where) {
  const Evaluation whole = nearest_whole(v);
  if (!(whole >= -32768.0 && whole <= 32767.0)) error_stop(overflow, where);
  return static_cast<std::int16_t>(whole);
}

std::int32_t to_int32(Evaluation v, SourceLocation where) {
  const Evaluation whole = nearest_whole(v);
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) error_stop(overflow, where);
  return static_cast<std::int32_t>(whole);
}

Evaluation floor_to_whole(Evaluation v) {
  using std::floor;
  return floor(v);
}

Evaluation absolute_value(Evaluation v) {
  using std::fabs;
  return fabs(v);
}

Evaluation square_root(Evaluation v, SourceLocation where) {
  using std::sqrt;
  if (v < 0) error_stop(illegal_function_call, where);
  return sqrt(v);
}

Evaluation sine(Evaluation v, SourceLocation where) {
  using std::sin;
  if (!(absolute_value(v) <= largest_angle)) error_stop(illegal_function_call, where);
  return sin(v);
}

Evaluation cosine(Evaluation v, SourceLocation where) {
  using std::cos;
  if (!(absolute_value(v) <= largest_angle)) error_stop(illegal_function_call, where);
  return cos(v);
}

Evaluation tangent(Evaluation v, SourceLocation where) {
  using std::tan;
  if (!(absolute_value(v) <= largest_angle)) error_stop(illegal_function_call, where);
  return tan(v);
}

Evaluation arctangent(Evaluation v) {
  using std::atan;
  return atan(v);
}

Evaluation power(Evaluation v, int n) {
  // Repeated multiplication in the evaluation format, each product rounded
  // once; a negative exponent gives the reciprocal.
  Evaluation result = 1;
  for (int i = 0; i < (n < 0 ? -n : n); ++i) result *= v;
  return n < 0 ? 1 / result : result;
}

Evaluation natural_log(Evaluation v, SourceLocation where) {
  using std::log;
  if (!(v > 0)) error_stop(illegal_function_call, where);
  return log(v);
}

Evaluation exponential(Evaluation v, SourceLocation where) {
  using std::exp;
  const Evaluation binary_exponent = v * std::numbers::log2e_v<Evaluation>;
  if (binary_exponent >= exponent_limit) error_stop(overflow, where);
  if (binary_exponent <= -exponent_limit) return 0;
  // Between the evaluation format's own limit and 32767.5 the result is an
  // infinity, which the caller's to_single reports as an overflow.
  return exp(v);
}

}  // namespace tally
