// Checks format_number over every finite single (both zeros and the
// denormals included; infinities and NaNs skipped) against the independent
// big-integer derivation of the display text. Runs on all cores.
//
//   check_format_all [stride]    checks every stride-th bit pattern (default 1)

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "numeric/number_format.h"
#include "tests/support/number_format_reference.h"

namespace {

// All 2^32 bit patterns of a single. The count itself does not fit in 32 bits, hence the 64-bit
// type here and in the loop counters.
constexpr std::uint64_t pattern_count = std::uint64_t{1} << 32;
// The unit of work a thread claims at a time: 2^20 patterns, which makes 4096 chunks in all.
constexpr std::uint64_t chunk = std::uint64_t{1} << 20;
constexpr std::size_t disagreements_listed = 20;

// Shared by all workers. The counters are atomic; first_disagreements is guarded by listing while
// the workers run, and main reads it without the lock only after joining them.
struct Tally {
  std::atomic<std::uint64_t> next_chunk{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> disagreed{0};
  std::mutex listing;
  std::vector<std::string> first_disagreements;
};

// An exponent field of all ones marks an infinity or a NaN: 0x7F7FFFFF is the largest finite
// single, 0x7F800000 is infinity.
bool is_finite_pattern(std::uint32_t bits) { return (bits & 0x7F800000u) != 0x7F800000u; }

void check_chunks(Tally& tally, std::uint64_t stride) {
  (void)tally::reference::power_tables();
  for (;;) {
    // fetch_add gives each chunk to exactly one worker. A worker stops at the first start beyond
    // the patterns, so next_chunk ends up past the last chunk.
    const std::uint64_t start = tally.next_chunk.fetch_add(1) * chunk;
    if (start >= pattern_count) return;
    // The loop below begins at start rounded up to a multiple of the stride, so the patterns
    // chosen do not depend on where chunks begin. With stride 3, the chunk at 1048576 begins with
    // pattern 1048578.
    const std::uint64_t end = std::min(start + chunk, pattern_count);
    // Counted locally and added to the shared atomics once per chunk, which keeps the threads from
    // contending over every value.
    std::uint64_t checked = 0, disagreed = 0;
    // Patterns that are multiples of the stride.
    for (std::uint64_t pattern = (start + stride - 1) / stride * stride; pattern < end; pattern += stride) {
      const auto bits = static_cast<std::uint32_t>(pattern);
      if (!is_finite_pattern(bits)) continue;
      const float value = std::bit_cast<float>(bits);
      ++checked;
      const std::string library = tally::format_number(value);
      const std::string independent = tally::reference::display_text(value);
      if (library != independent) {
        ++disagreed;
        // Taken only on a disagreement. Which ones fill the list depends on thread timing when
        // there are more than the limit; the disagreed count still includes them all.
        std::lock_guard lock(tally.listing);
        if (tally.first_disagreements.size() < disagreements_listed) {
          char line[128];
          std::snprintf(line, sizeof line, "0x%08X  %.17g  library \"%s\"  exact \"%s\"", bits,
                        static_cast<double>(value), library.c_str(), independent.c_str());
          tally.first_disagreements.emplace_back(line);
        }
      }
    }
    tally.checked += checked;
    tally.disagreed += disagreed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // strtoull gives 0 for text that does not start with a number, so such an argument ends in the
  // usage message just as a stride of 0 does.
  const std::uint64_t stride = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  if (stride == 0) {
    std::fprintf(stderr, "usage: %s [stride >= 1]\n", argv[0]);
    return 2;
  }
  // hardware_concurrency may return 0 when the number of cores is unknown; one worker then still
  // runs.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const auto started = std::chrono::steady_clock::now();
  Tally tally;
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(check_chunks, std::ref(tally), stride);
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // Each line starts with the pattern as eight hexadecimal digits, so sorting the text sorts by
  // bit pattern, whatever order the threads found them in.
  std::sort(tally.first_disagreements.begin(), tally.first_disagreements.end());
  for (const std::string& line : tally.first_disagreements) std::printf("%s\n", line.c_str());
  std::printf("stride %llu, %u threads, %.1f s: checked %llu values, %llu disagreed\n",
              static_cast<unsigned long long>(stride), threads, seconds,
              static_cast<unsigned long long>(tally.checked.load()),
              static_cast<unsigned long long>(tally.disagreed.load()));
  return tally.disagreed.load() == 0 ? 0 : 1;
}
