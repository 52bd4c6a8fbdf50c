// The software Extended beside the x87's long double, operation by
// operation, on the singles the tool works with: what the evaluation costs
// where there is no x87 (the WebAssembly page).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "numeric/extended.h"

namespace {

using tally::Extended;

// Singles of the magnitudes people type, both signs.
std::vector<float> typed_singles() {
  // The fixed seed repeats the same values in every run, so both number types are timed on equal
  // input.
  std::mt19937 generator(3);
  std::vector<float> values;
  while (values.size() < 4096) {
    // The exponent field runs from 107 to 156, giving magnitudes from 2^-20 to just under 2^30.
    // The mask keeps only sign and fraction bits, so zero, infinity and NaN cannot occur and
    // divide never meets a zero divisor.
    const auto bits = static_cast<std::uint32_t>(((127u - 20u + generator() % 50u) << 23) | (generator() & 0x807FFFFFu));
    float v;
    std::memcpy(&v, &bits, 4);
    values.push_back(v);
  }
  return values;
}

template <typename Number, typename Operation>
void run(benchmark::State& state, Operation operation) {
  const std::vector<float> singles = typed_singles();
  // Converted ahead of the loop, so that widening the singles is not timed.
  std::vector<Number> values(singles.begin(), singles.end());
  std::size_t i = 0;
  for (auto _ : state) {
    const Number a = values[i];
    // Wraps at the end: the last value is paired with the first.
    const Number b = values[(i + 1) % values.size()];
    benchmark::DoNotOptimize(operation(a, b));
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename Number>
void add(benchmark::State& state) { run<Number>(state, [](Number a, Number b) { return a + b; }); }
template <typename Number>
void multiply(benchmark::State& state) { run<Number>(state, [](Number a, Number b) { return a * b; }); }
template <typename Number>
void divide(benchmark::State& state) { run<Number>(state, [](Number a, Number b) { return a / b; }); }
template <typename Number>
void square_root(benchmark::State& state) {
  // The unqualified calls take std's functions for long double and let argument lookup find those
  // of Extended. Inputs have both signs, hence fabs before the root.
  run<Number>(state, [](Number a, Number) { using std::fabs, std::sqrt; return sqrt(fabs(a)); });
}
template <typename Number>
void sine(benchmark::State& state) { run<Number>(state, [](Number a, Number) { using std::sin; return sin(a); }); }
template <typename Number>
void tangent(benchmark::State& state) { run<Number>(state, [](Number a, Number) { using std::tan; return tan(a); }); }
template <typename Number>
void arctangent(benchmark::State& state) { run<Number>(state, [](Number a, Number) { using std::atan; return atan(a); }); }
template <typename Number>
void natural_log(benchmark::State& state) {
  run<Number>(state, [](Number a, Number) { using std::fabs, std::log; return log(fabs(a)); });
}
template <typename Number>
void exponential(benchmark::State& state) {
  // Scaling keeps the argument within about 1074 either way; e to the power 2^30 would overflow
  // the x87 format. The division is part of the time measured.
  run<Number>(state, [](Number a, Number) { using std::exp; return exp(a / 1000000); });
}

// Registers the two types side by side. The last line has no semicolon because each use supplies
// it.
#define BOTH(operation)                      \
  BENCHMARK_TEMPLATE(operation, long double); \
  BENCHMARK_TEMPLATE(operation, Extended)

BOTH(add);
BOTH(multiply);
BOTH(divide);
BOTH(square_root);
BOTH(sine);
BOTH(tangent);
BOTH(arctangent);
BOTH(natural_log);
BOTH(exponential);

}  // namespace

BENCHMARK_MAIN();
