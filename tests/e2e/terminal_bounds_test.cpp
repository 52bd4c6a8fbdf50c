// tm4 on terminals that claim more than any display shows: the paint stays
// bounded in bytes and memory, and running out of memory still gives the
// terminal back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/pty_terminal.h"
#include "tests/support/title_frame.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// Resident memory of a process at its peak, in kilobytes (0: unknown).
long peak_resident_kilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// tm4 started on a terminal whose size says rows x columns (the emulator
// behind it stays 80 x 25), under a limit of address space.
void spawn_claiming(PtyTerminal& terminal, int rows, int columns, const std::string& term,
                    long address_space) {
  SpawnOptions options;
  options.arguments = {"-c",
                       "stty rows " + std::to_string(rows) + " cols " + std::to_string(columns) +
                           " && exec /usr/bin/prlimit --as=" + std::to_string(address_space) +
                           " \"$0\"",
                       TM4_PATH};
  options.extra_environment = {"TERM=" + term};
  terminal.spawn("/bin/sh", options);
}

// Without bce every cell beyond the 80 x 25 is written as a black space; on
// a terminal claiming 65535 x 65535 cells that was 4 GB of output built at
// once. The paint stops at what a display can show: the title comes, tm4
// stays under 16 MB resident, and the session ends in order.
TEST(Tm4OnAHugeTerminal, PaintsABoundedAreaAndRuns) {
  for (const std::string term : {"screen", "xterm-256color"}) {
    PtyTerminal terminal(25, 80);
    const termios before = terminal.settings();
    terminal.keep_output();
    spawn_claiming(terminal, 65535, 65535, term, 256L << 20);
    ASSERT_TRUE(terminal.wait_until([&] { return title_prompt_shown(terminal); }, 10s))
        << term << ": no title; exit status "
        << terminal.wait_exit(1s).value_or(-1);
    const long peak = peak_resident_kilobytes(terminal.child_pid());
    EXPECT_GT(peak, 0) << term;
    EXPECT_LT(peak, 16 * 1024) << term << ": kilobytes resident at the peak";
    // The first paint: at most 2048 x 2048 cells' worth of output.
    EXPECT_LT(terminal.output().size(), std::size_t{2048} * 2048 + 2048 * 16) << term;
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      ")) << term;
    terminal.type("q");
    ASSERT_TRUE(terminal.wait_for_text(23, 31, "End Program (Y/N)?")) << term;
    terminal.type("y");
    EXPECT_EQ(terminal.wait_exit(5s), 0) << term;
    EXPECT_TRUE(same_settings(terminal.settings(), before)) << term;
  }
}

// Under 12 MB of address space tm4 runs on 80 x 25, but the same terminal
// claiming 65535 x 65535 cells without bce needs more for its first paint:
// the end is "Out of memory", the error's own status (7), and the terminal
// given back, not a second failure in the repaint of the way out (SIGABRT).
TEST(Tm4OnAHugeTerminal, RunningOutOfMemoryEndsWithItsStatusAndGivesTheTerminalBack) {
  constexpr long limit = 12L << 20;
  {
    PtyTerminal normal(25, 80);
    spawn_claiming(normal, 25, 80, "screen", limit);
    if (!normal.wait_until([&] { return title_prompt_shown(normal); }, 5s))
      GTEST_SKIP() << "tm4 needs more than 12 MB of address space on this machine even on 80 x 25";
  }
  PtyTerminal terminal(25, 80);
  const termios before = terminal.settings();
  terminal.keep_output();
  spawn_claiming(terminal, 65535, 65535, "screen", limit);
  EXPECT_EQ(terminal.wait_exit(5s), 7);
  EXPECT_NE(terminal.output().find("Out of memory"), std::string::npos);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_NE(terminal.output().rfind("\x1b[?7h"), std::string::npos) << "line wrap given back";
  EXPECT_TRUE(terminal.cursor_visible());
}

}  // namespace
}  // namespace tally::e2e
