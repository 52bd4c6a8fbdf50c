// The transcendental functions against a quadruple-precision reference: the
// error must stay far below one unit in the last place of a single, which is
// what the screens show. Where the compiler has quadruple precision and its
// library (tests/unit/CMakeLists.txt finds out), whichever the evaluation
// type is.
#if defined(TM_QUADMATH)

#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <random>
#include <string>

#include "numeric/arithmetic.h"

namespace tally {
namespace {

// Exact: a 64-bit significand fits in quadruple precision's 113 bits.
[[maybe_unused]] __float128 quadruple(long double v) { return static_cast<__float128>(v); }
[[maybe_unused]] __float128 quadruple(Extended v) {
  if (isnan(v)) return nanq("");
  if (isinf(v)) return v.negative() ? -HUGE_VALQ : HUGE_VALQ;
  const int exponent = v.biased_exponent() == 0 ? 1 : v.biased_exponent();
  const __float128 magnitude = ldexpq(static_cast<__float128>(v.significand()), exponent - Extended::exponent_bias - 63);
  return v.negative() ? -magnitude : magnitude;
}

// Error of `result` against `exact` in units of the single spacing at `exact`.
double single_ulps(Evaluation result, __float128 exact) {
  const float nearest = static_cast<float>(static_cast<double>(exact));
  const float spacing =
      std::nextafter(std::fabs(nearest), std::numeric_limits<float>::infinity()) - std::fabs(nearest);
  const __float128 error = fabsq(quadruple(result) - exact);
  return static_cast<double>(error / static_cast<__float128>(spacing));
}

struct FunctionCase {
  const char* name;
  Evaluation (*function)(Evaluation);
  __float128 (*reference)(__float128);
  double low, high;  // magnitude range, sampled log-uniformly
  bool negative_too;
};

// The wrappers give the functions the one-argument shape the table's pointers need; natural_log,
// for one, can also be passed a source location.
Evaluation sine_of(Evaluation v) { return sine(v); }
Evaluation cosine_of(Evaluation v) { return cosine(v); }
Evaluation tangent_of(Evaluation v) { return tangent(v); }
Evaluation arctangent_of(Evaluation v) { return arctangent(v); }
Evaluation natural_log_of(Evaluation v) { return natural_log(v); }
Evaluation exponential_of(Evaluation v) { return exponential(v); }
Evaluation square_root_of(Evaluation v) { return square_root(v); }

TEST(TranscendentalAccuracy, FarBelowOneSingleUlp) {
  // The ranges stay inside what the functions accept: 2147483648 is the largest magnitude the
  // trigonometric ones take, and exponential of 88 still fits a single.
  const FunctionCase cases[] = {
      {"sine", sine_of, sinq, 1e-6, 2147483648.0, true},
      {"cosine", cosine_of, cosq, 1e-6, 2147483648.0, true},
      {"tangent", tangent_of, tanq, 1e-6, 2147483648.0, true},
      {"arctangent", arctangent_of, atanq, 1e-30, 1e30, true},
      {"natural_log", natural_log_of, logq, 1e-45, 3.4e38, false},
      {"exponential", exponential_of, expq, 1e-6, 88.0, true},
      {"square_root", square_root_of, sqrtq, 1e-45, 3.4e38, false},
  };
  // A fixed seed repeats the same inputs on each run, so a reported worst case can be reproduced.
  std::mt19937_64 generator(20240601);
  for (const FunctionCase& c : cases) {
    // Drawing the logarithm evenly gives each decade an equal share; an even draw over 1e-30 to
    // 1e30 would hardly ever yield a small input.
    std::uniform_real_distribution<double> exponent(std::log(c.low), std::log(c.high));
    double worst = 0;
    float worst_input = 0;
    for (int i = 0; i < 20000; ++i) {
      // Narrowing to a single also absorbs a tiny excess from exp at the upper end, where singles
      // above 2147483648 lie 256 apart.
      float input = static_cast<float>(std::exp(exponent(generator)));
      if (c.negative_too && (generator() & 1)) input = -input;
      if (input == 0) continue;
      const double error = single_ulps(c.function(input), c.reference(input));
      if (error > worst) {
        worst = error;
        worst_input = input;
      }
    }
    EXPECT_LT(worst, 0.01) << c.name << " worst at " << worst_input;
  }
}

}  // namespace
}  // namespace tally

#endif
