// Throughput of the number display text and of number parsing.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numeric/number_format.h"
#include "numeric/number_parse.h"

namespace {

// The fixed seed makes each run draw the same values, so timings of two runs compare like with
// like.
std::vector<float> random_singles(std::size_t count) {
  std::mt19937 generator(1);
  std::vector<float> values;
  while (values.size() < count) {
    const auto bits = static_cast<std::uint32_t>(generator());
    // Eight set exponent bits mean infinity or NaN, so 0x7F800000 is drawn again while 0x7F7FFFFF,
    // the largest finite single, stays; negatives, zeros and subnormals stay too.
    if ((bits & 0x7F800000u) != 0x7F800000u) values.push_back(std::bit_cast<float>(bits));
  }
  return values;
}

void format_random_singles(benchmark::State& state) {
  const std::vector<float> values = random_singles(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tally::format_number(values[i]));
    i = (i + 1) % values.size();
  }
  // One call per iteration, so items per second reads as numbers formatted per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(format_random_singles);

void format_screen_values(benchmark::State& state) {
  // Values of the kind the result screens show.
  const std::vector<float> values = {0, 5, -5, 0.5f, 123.456f, 2.828427f, 32768, 1e7f, 0.1f, 3.141593f};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tally::format_number(values[i]));
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(format_screen_values);

// texts must hold at least one entry: the loop reads texts[0] first and takes the index modulo the
// size.
void parse_texts(benchmark::State& state, std::vector<std::string> texts) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tally::parse_number(texts[i]));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
// 1e39 lies beyond the largest single, about 3.4e38.
BENCHMARK_CAPTURE(parse_texts, typed_entries,
                  std::vector<std::string>{"8", "-1.5e3", "1 2 3", "0.1", "&H1F", "&o17", "5%", "3.141593",
                                           "123456.25", "1e39"});
// The first has 40 digits, more than 64 bits hold; the last comes to about 1.8e308, the top of the
// double range.
BENCHMARK_CAPTURE(parse_texts, long_mantissas,
                  std::vector<std::string>{"1234567890123456789012345678901234567890",
                                           "0.000000000000000000001234567890123456789e-280",
                                           "17976931348623157000000000000e280"});

}  // namespace

BENCHMARK_MAIN();
