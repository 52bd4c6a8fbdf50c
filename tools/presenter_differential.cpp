// The long run of the presenter's differential check: random screen
// operations, flushes and resizes, libvterm fed only the presenter's output
// compared with the model after every flush. Seeds run on several threads.
// Run: build/presenter_differential [operations, default 10000000] [threads, default 4]
//        [colours (the default) | monochrome | line-drawing]
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/presenter_differential.h"

// Splits the requested operations into numbered seeds and lets worker threads claim them one at a
// time from an atomic counter. Each run's figures are added to shared totals under one mutex;
// after all workers are joined, the main thread alone prints the totals, one combined digest and
// the mismatches. The exit status is 0 without a mismatch, 1 with one and 2 for an unknown look.
int main(int argc, char** argv) {
  const std::uint64_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 4;
  const std::string look_name = argc > 3 ? argv[3] : "colours";
  tally::e2e::DifferentialLook look = tally::e2e::DifferentialLook::colours;
  if (look_name == "monochrome") {
    look = tally::e2e::DifferentialLook::monochrome;
  } else if (look_name == "line-drawing") {
    look = tally::e2e::DifferentialLook::line_drawing;
  } else if (look_name != "colours") {
    std::fprintf(stderr, "presenter_differential: no look '%s' (colours, monochrome, line-drawing)\n",
                 look_name.c_str());
    return 2;
  }
  // Seeds of a million operations each (the last one shorter).
  constexpr std::uint64_t per_seed = 1'000'000;
  // Rounds up so that a remainder gets a seed of its own: 2,500,000 operations give 3 seeds.
  const std::uint64_t seeds = (total + per_seed - 1) / per_seed;
  std::atomic<std::uint64_t> next_seed{0};
  std::mutex results_lock;
  tally::e2e::DifferentialRun sum;
  std::uint64_t true_colour_seeds = 0;
  std::uint64_t processing_seeds = 0;
  std::uint64_t without_bce_seeds = 0;
  std::vector<std::string> mismatches;
  // Each seed's digest, combined in the seeds' order whatever thread ran it.
  std::vector<std::uint64_t> digests(static_cast<std::size_t>(seeds));
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned worker = 0; worker < threads; ++worker)
    workers.emplace_back([&] {
      // The increment hands back the old value atomically, so no two workers run the same seed;
      // each worker stops at the first value past the end.
      for (std::uint64_t seed = next_seed++; seed < seeds; seed = next_seed++) {
        // The last seed takes what is left: of 2,500,000 operations, seed index 2 runs 500,000.
        // When the total divides evenly, the remainder is a full million.
        const std::uint64_t operations = seed + 1 < seeds ? per_seed : total - seed * per_seed;
        // Runs before the lock is taken, so that workers wait for each other only while adding up.
        // Index 0 runs as seed 1000, the same number a mismatch line reports.
        const tally::e2e::DifferentialRun run =
            tally::e2e::run_presenter_differential(1000 + seed, operations, look);
        const std::lock_guard<std::mutex> hold(results_lock);
        sum.operations += run.operations;
        sum.flushes += run.flushes;
        sum.compared += run.compared;
        sum.resizes += run.resizes;
        sum.bytes += run.bytes;
        // Stored by seed index, not by order of arrival, because the final digest depends on the
        // order.
        digests[static_cast<std::size_t>(seed)] = run.digest;
        true_colour_seeds += run.true_colour;
        processing_seeds += run.output_processing;
        without_bce_seeds += !run.background_colour_erase;
        if (!run.mismatch.empty())
          mismatches.push_back("seed " + std::to_string(1000 + seed) + ": " + run.mismatch);
      }
    });
  // The joins must come before the reads below, which use the totals, digests and mismatches
  // without the lock.
  for (std::thread& worker : workers) worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%llu seeds (%llu with 24-bit colour, %llu with CR LF for each line feed, "
              "%llu on a terminal without bce), "
              "%llu operations, %llu flushes, %llu screens "
              "compared cell by cell, %llu resizes, %llu bytes of output, %.1f s on %u threads\n",
              static_cast<unsigned long long>(seeds),
              static_cast<unsigned long long>(true_colour_seeds),
              static_cast<unsigned long long>(processing_seeds),
              static_cast<unsigned long long>(without_bce_seeds),
              static_cast<unsigned long long>(sum.operations),
              static_cast<unsigned long long>(sum.flushes),
              static_cast<unsigned long long>(sum.compared),
              static_cast<unsigned long long>(sum.resizes),
              static_cast<unsigned long long>(sum.bytes), seconds, threads);
  std::uint64_t digest = 0xcbf29ce484222325;
  for (const std::uint64_t seed_digest : digests) {
    // Multiplying after each xor makes the result depend on the order of the seeds. Walking the
    // vector by index therefore gives the same digest for any number of threads, provided each
    // seed's run repeats itself.
    digest ^= seed_digest;
    digest *= 0x100000001b3;
  }
  std::printf("output digest %016llx\n", static_cast<unsigned long long>(digest));
  // Mismatches come out in the order their runs finished, which may differ between runs with
  // several threads.
  for (const std::string& mismatch : mismatches) std::printf("MISMATCH %s\n", mismatch.c_str());
  std::printf("%s\n", mismatches.empty() ? "no mismatch" : "mismatches found");
  return mismatches.empty() ? 0 : 1;
}
