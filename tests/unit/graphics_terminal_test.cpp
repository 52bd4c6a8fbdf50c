// When raysweep's picture runs inside a terminal multiplexer: tmux and GNU
// screen say so by their variables or by the terminal type they set.
#include <gtest/gtest.h>

#include "picture/graphics_terminal.h"

namespace tally {
namespace {

TEST(NamesAMultiplexer, TmuxOrScreenByTheirVariablesOrTerminalType) {
  const struct {
    const char* tmux;
    const char* sty;
    const char* term;
    bool inside;
  } cases[] = {
      {"/tmp/tmux-1000/default,4242,0", nullptr, "xterm-256color", true},
      {nullptr, "4242.pts-1.host", "xterm-256color", true},
      {nullptr, nullptr, "tmux-256color", true},
      {nullptr, nullptr, "tmux", true},
      {nullptr, nullptr, "screen", true},
      {nullptr, nullptr, "screen.xterm-256color", true},
      {nullptr, nullptr, "xterm-256color", false},
      {nullptr, nullptr, "xterm-kitty", false},
      {"", "", "xterm", false},  // set but empty: as if unset
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "st-256color", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names_a_multiplexer(c.tmux, c.sty, c.term), c.inside)
        << (c.tmux ? c.tmux : "-") << " " << (c.sty ? c.sty : "-") << " " << (c.term ? c.term : "-");
}

// mlterm sets MLTERM to its version in the shell it starts, and TERM to
// mlterm unless told otherwise; over ssh only TERM comes along.
TEST(NamesOneImagePerCellTerminal, MltermByItsVariableOrTerminalType) {
  const struct {
    const char* mlterm;
    const char* term;
    bool one_image_per_cell;
  } cases[] = {
      {"3.9.0", "xterm", true},
      {nullptr, "mlterm", true},
      {nullptr, "mlterm-256color", true},
      {"", "xterm-256color", false},  // set but empty: as if unset
      {nullptr, "xterm-256color", false},
      {nullptr, nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names_one_image_per_cell_terminal(c.mlterm, c.term), c.one_image_per_cell)
        << (c.mlterm ? c.mlterm : "-") << " " << (c.term ? c.term : "-");
}

}  // namespace
}  // namespace tally
