// A short seeded run of the presenter's differential check (the long run is
// tools/presenter_differential): after every flush the emulator, fed only the
// presenter's output, shows the model exactly.
#include <gtest/gtest.h>

#include "tests/support/presenter_differential.h"

namespace tally::e2e {
namespace {

TEST(PresenterDifferential, EmulatorShowsTheModelAfterEveryFlush) {
  // Seeds that between them take ANSI and 24-bit colours, and line feeds
  // with and without output processing.
  bool seen_colour_modes[2] = {false, false};
  bool seen_processing[2] = {false, false};
  for (const std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    const DifferentialRun run = run_presenter_differential(seed, 20000);
    EXPECT_EQ(run.mismatch, "") << "seed " << seed;
    EXPECT_EQ(run.operations, 20000u) << "seed " << seed;
    // The run really compared screens, and went through resizes.
    EXPECT_GT(run.compared, 500u) << "seed " << seed;
    EXPECT_GT(run.resizes, 20u) << "seed " << seed;
    seen_colour_modes[run.true_colour] = true;
    seen_processing[run.output_processing] = true;
  }
  EXPECT_TRUE(seen_colour_modes[0] && seen_colour_modes[1]);
  EXPECT_TRUE(seen_processing[0] && seen_processing[1]);
}

// The same on a terminal without colours, and with every character but
// ASCII drawn in the line-drawing set or as a look-alike.
TEST(PresenterDifferential, TheMonochromeLookAndTheLineDrawingSetHoldAfterEveryFlush) {
  for (const DifferentialLook look : {DifferentialLook::monochrome, DifferentialLook::line_drawing})
    for (const std::uint64_t seed : {6u, 7u, 8u}) {
      const DifferentialRun run = run_presenter_differential(seed, 20000, look);
      EXPECT_EQ(run.mismatch, "") << "seed " << seed;
      EXPECT_EQ(run.operations, 20000u) << "seed " << seed;
      EXPECT_GT(run.compared, 500u) << "seed " << seed;
    }
}

}  // namespace
}  // namespace tally::e2e
