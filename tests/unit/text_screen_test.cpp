#include "console/text_screen.h"

#include <gtest/gtest.h>

#include "numeric/stop.h"

namespace tally {
namespace {

TEST(TextScreen, StartsWithGreyOnBlackAndHiddenCursor) {
  TextScreen screen;
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_EQ(screen.window_last_row(), 24);
}

}  // namespace
}  // namespace tally
