#include "console/cursor_shape.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// DECRQSS answers as xterm documents them (ctlseqs: DCS Ps $ r Pt ST, Ps 1
// for a valid request, Pt the setting's own sequence without CSI) and the
// DECSCUSR (CSI Ps SP q) that sets the same shape again.
TEST(CursorShape, TheAnswerGivesTheSequenceThatSetsItAgain) {
  const struct {
    const char* payload;
    const char* restore;
  } answers[] = {
      {"1$r1 q", "\x1b[1 q"},  // blinking block
      {"1$r2 q", "\x1b[2 q"},  // steady block
      {"1$r3 q", "\x1b[3 q"},  // blinking underline
      {"1$r4 q", "\x1b[4 q"},  // steady underline
      {"1$r5 q", "\x1b[5 q"},  // blinking bar
      {"1$r6 q", "\x1b[6 q"},  // steady bar
      {"1$r0 q", "\x1b[0 q"},  // the terminal's default
      {"1$r q", "\x1b[0 q"},   // no number: the default too
  };
  for (const auto& answer : answers)
    EXPECT_EQ(cursor_shape_from_answer(answer.payload), answer.restore) << answer.payload;
}

TEST(CursorShape, AnythingElseGivesNothingBack) {
  for (const char* payload : {"0$r", "0$r2 q", "1$r7 q", "1$r12 q", "1$r2", "1$r2 m", "1$rx q",
                              "", "$q q", "1$r\x1b[2J q"})
    EXPECT_EQ(cursor_shape_from_answer(payload), "") << payload;
}

}  // namespace
}  // namespace tally
