// The glyph lookup the presenter makes for every changed cell, and the key
// decoder on a burst of mixed input (a paste, arrows, function keys, UTF-8).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "console/cp437.h"
#include "console/terminal_input.h"

namespace tally {
namespace {

void full_screen_of_glyphs(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    out.reserve(80 * 25 * 3);
    for (int cell = 0; cell < 80 * 25; ++cell) out += cp437_to_utf8(static_cast<unsigned char>(cell));
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 80 * 25);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(full_screen_of_glyphs);

void decode_mixed_burst(benchmark::State& state) {
  std::string burst;
  for (int i = 0; i < 100; ++i)
    burst += "12.5\x1b[A\x1b[1;5D\x1bOP\x1b[24;3~\xc3\xa9\xe2\x88\x9a\x1b" "a\x7f";
  for (auto _ : state) {
    TerminalInput decoder;
    std::deque<Text> keys;
    decoder.feed(burst, keys);
    benchmark::DoNotOptimize(keys.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
}
BENCHMARK(decode_mixed_burst);

}  // namespace
}  // namespace tally

BENCHMARK_MAIN();
