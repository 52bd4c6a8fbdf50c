// The glyph lookup the presenter makes for every changed cell, and the key
// decoder on a burst of mixed input (a paste, arrows, function keys, UTF-8).
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "console/cp437.h"
#include "vt/terminal_input.h"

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

// Floods the terminal may send: each must be taken at 1 MB/s or more, so
// that the space bar behind one is never kept waiting. Read as the device
// reads, 64 KiB at a time.
enum Flood { plain_paste, answer_too_long, digits_of_a_report, string_starts_outside_a_window };

std::string flood_of(Flood flood) {
  constexpr std::size_t size = 1 << 20;
  switch (flood) {
    case plain_paste: return std::string(size, 'x');
    case answer_too_long: return "\x1bP" + std::string(size, ' ') + "\x1b\\";
    case digits_of_a_report: return "\x1b[?" + std::string(size, '7') + "c";
    case string_starts_outside_a_window: {
      std::string starts;
      while (starts.size() < size) starts += "\x1bP\x1b_\x1b]";
      return starts;
    }
  }
  return {};
}

void take_flood(benchmark::State& state) {
  const auto flood = static_cast<Flood>(state.range(0));
  const std::string bytes = flood_of(flood);
  constexpr std::size_t read_size = 64 * 1024;
  std::size_t keys_seen = 0;
  for (auto _ : state) {
    TerminalInput input;
    if (flood == answer_too_long || flood == digits_of_a_report) input.expect_answers();
    std::deque<Text> keys;
    for (std::size_t at = 0; at < bytes.size(); at += read_size) {
      input.feed(std::string_view(bytes).substr(at, read_size), keys);
      keys_seen += keys.size();
      keys.clear();  // the program takes them as they come
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  benchmark::DoNotOptimize(keys_seen);
}
BENCHMARK(take_flood)->DenseRange(plain_paste, string_starts_outside_a_window)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tally

BENCHMARK_MAIN();
