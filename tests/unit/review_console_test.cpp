#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/memory_device.h"
#include "tests/unit/screen_test_support.h"

namespace tally {
namespace {

TEST(TextScreen, MoveCursorWithVisibilityOneShowsAnUnderline) {
  TextScreen screen = working_screen();
  // Whatever shape the cursor was last shown in (the line editor's insert
  // mode shows the lower half of the cell), visibility 1 shows an underline.
  screen.set_cursor_shape(CursorShape::half_block);
  screen.move_cursor(5, 10, 1);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_shape(), CursorShape::underline);
}

TEST(DiscardKeys, KeyTypedBeforeTheDiscardNeverComesOutAfterIt) {
  // Keys whose bytes have begun to arrive when the keys are discarded are
  // discarded with the rest: the next key waited for is the one typed after.
  const struct {
    const char* what;
    std::string typed_before;
    std::string rest_of_it;  // arrives straight after, before any wait
  } cases[] = {
      {"a lone Escape", "\x1b", ""},
      {"an arrow key split across reads", "\x1b[", "A"},
      {"a function key split across reads", "\x1bO", "P"},
      {"a character split across reads", "\xe2\x88", "\x9a"},
  };
  for (const auto& c : cases) {
    MemoryDevice device;
    Console console(device, "TM4");
    device.type(c.typed_before);
    if (!c.rest_of_it.empty()) device.type(c.rest_of_it);
    device.type_when_waited("x");
    console.discard_keys();
    EXPECT_EQ(console.wait_key(), "x") << c.what;
  }
}

}  // namespace
}  // namespace tally
