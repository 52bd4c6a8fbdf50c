// tm4 over a slow line: the terminal's side reads the program's output at
// 300 bytes a second, as over a 2400-baud line or a congested mobile link.
// An animation's frames are not queued up behind what the terminal has not
// yet taken: while earlier output is on its way, later frames are merged
// into the screen's latest state, so that the terminal is never more than
// the frame on its way behind, and the screen after the animation arrives
// about as soon as its own bytes can.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pty_terminal.h"
#include "tests/support/tool_session.h"
#include "vt/terminal_presenter.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t line_rate = 300;  // bytes a second

// The bytes that take the terminal from one screen straight to the other,
// with no frames between.
std::size_t straight_bytes(const TextScreen& from, const TextScreen& to) {
  TerminalPresenter presenter;
  (void)presenter.render(from, {});
  return presenter.render(to, {}).size();
}

// The title's small frame grows in 21 frames from the start, while the
// queries of the start are still on their way: once the terminal has
// answered, frames it has not taken are merged too.
TEST(SlowLine, TheTitleAnimationIsNotQueuedBehindTheTerminal) {
  const MemorySession title = run_in_memory({});
  TerminalPresenter fresh;
  const std::size_t title_bytes = fresh.render(title.screen, {}).size();
  const ShownScreen expected = expected_screen(title.screen);

  PtyTerminal terminal;
  terminal.limit_reading(line_rate);
  terminal.spawn(TM4_PATH);
  ASSERT_TRUE(terminal.wait_until([&] { return difference(expected, shown_screen(terminal)).empty(); },
                                  60s))
      << difference(expected, shown_screen(terminal));
  EXPECT_LE(terminal.bytes_received(), title_bytes + 600) << "the title's own bytes: " << title_bytes;
  terminal.limit_reading(0);
  terminal.type(" qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// After the space bar the work area's frame grows in 40 frames (about 12 KB
// together) before the menu is drawn. What reaches the terminal before the
// menu is whole is the menu's own bytes and at most a few frames besides,
// and the screen is then the screen of the keys.
TEST(SlowLine, TheAnimationAfterTheTitleIsNotQueuedBehindTheTerminal) {
  PtyTerminal terminal;
  terminal.spawn(TM4_PATH);
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin.")) << terminal.row_text(23);
  terminal.settle();

  const MemorySession title = run_in_memory({});
  const MemorySession menu = run_in_memory({" "});
  const std::size_t menu_bytes = straight_bytes(title.screen, menu.screen);
  const ShownScreen expected = expected_screen(menu.screen);

  terminal.limit_reading(line_rate);
  const std::uint64_t before = terminal.bytes_received();
  terminal.type(" ");
  // At the line's rate the whole animation would take 40 s and more.
  ASSERT_TRUE(terminal.wait_until([&] { return difference(expected, shown_screen(terminal)).empty(); },
                                  60s))
      << difference(expected, shown_screen(terminal));
  const std::uint64_t sent = terminal.bytes_received() - before;
  // A frame of the growing frame is a few hundred bytes: the menu's own
  // bytes, the frame that was on its way when the space came and a few more
  // taken while the terminal still kept up.
  EXPECT_LE(sent, menu_bytes + 600) << "the menu's own bytes: " << menu_bytes;
  terminal.limit_reading(0);
  terminal.type("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

}  // namespace
}  // namespace tally::e2e
