// tm4 reads the special keys its terminal's entry names: with TERM=ansi,
// Insert sends ESC [ L (kich1), which no key table needs to know.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

// In the number entry: 1 2 3, Left, Insert, 9, Enter. Insert mode puts the
// 9 before the 3 (1293); a lost Insert overwrites it (129).
TEST(TerminfoKeys, AnsisInsertKeyWorksInTheNumberEntry) {
  PtyTerminal terminal;
  SpawnOptions options;
  options.extra_environment = {"TERM=ansi"};
  terminal.spawn(TM4_PATH, options);
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin.")) << terminal.row_text(23);
  terminal.settle();
  terminal.type(" ");
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
  terminal.settle();
  terminal.type("i");
  ASSERT_TRUE(terminal.wait_for_text(23, 30, "New Digit:"));
  terminal.settle();
  terminal.type(std::string("123") + "\x1b[D" + "\x1b[L" + "9\r");
  EXPECT_TRUE(terminal.wait_for_text(23, 30, " 1293 ")) << terminal.row_text(23);
  terminal.type("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

}  // namespace
}  // namespace tally::e2e
