// Keys typed into a real terminal reach the program as PC key texts: raw
// mode passes every byte through (eight bits, no translation) to the decoder.
#include <gtest/gtest.h>

#include "tests/support/pty_terminal.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

TEST(KeysThroughTheTerminal, ArriveAsPcKeyTexts) {
  PtyTerminal terminal;
  terminal.spawn(CONSOLE_PROBE_PATH);
  ASSERT_TRUE(terminal.wait_for_text(25, 71, "last cells"));
  terminal.settle();
  // The probe shows the number of keys so far and the last one in hexadecimal.
  const struct {
    const char* what;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"é in UTF-8", "\xc3\xa9", "key 1: 82"},
      {"√ in UTF-8", "\xe2\x88\x9a", "key 2: FB"},
      {"Alt+A", "\x1b" "a", "key 3: 00 1E"},
      {"Ctrl+Left", "\x1b[1;5D", "key 4: 00 73"},
      {"F12", "\x1b[24~", "key 5: 00 86"},
      {"an emoji, dropped, then Delete", "\xf0\x9f\x98\x80\x1b[3~", "key 6: 00 53"},
      {"a pasted digit between the markers", "\x1b[200~7\x1b[201~", "key 7: 37"},
      {"Escape, then Shift+Tab", "\x1b\x1b[Z", "key 9: 00 0F"},
      {"NUL", std::string(1, '\0'), "key 10: 00 03"},
  };
  for (const auto& key : cases) {
    terminal.type(key.bytes);
    EXPECT_TRUE(terminal.wait_for_text(10, 1, key.shown, 2000ms))
        << key.what << ": row 10 shows " << terminal.row_text(10);
  }
  terminal.type("q");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

}  // namespace
}  // namespace tally::e2e
