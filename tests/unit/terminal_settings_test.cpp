#include "terminal/terminal_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tally {
namespace {

// What a way out by signal writes on the screen, read back from a pipe that
// stands for the terminal (no key terminal: no settings to give back).
std::string bytes_given_back_with_line_drawing_off(std::string_view off) {
  int screen[2];
  if (::pipe(screen) != 0) return "no pipe";
  terminal_settings::set_terminals(-1, -1, screen[1]);
  terminal_settings::keypad_transmit("", "");
  terminal_settings::give_cursor_shape_back("");
  terminal_settings::remove_picture_at_end("");
  terminal_settings::end_screen_as(ScreenAtEnd::as_drawn);
  terminal_settings::end_line_drawing_with(off);
  terminal_settings::claim(TerminalClaim::always);
  terminal_settings::give_back_now();
  terminal_settings::claim(TerminalClaim::none);
  terminal_settings::give_back_at_end();
  terminal_settings::end_line_drawing_with("");
  ::close(screen[1]);
  std::string written;
  char chunk[256];
  for (ssize_t got; (got = ::read(screen[0], chunk, sizeof chunk)) > 0;)
    written.append(chunk, static_cast<std::size_t>(got));
  ::close(screen[0]);
  return written;
}

TEST(TerminalSettingsTest, SignalRestoreEndsTheLineDrawingSetFirst) {
  const std::string restore(screen_restore_text(ScreenAtEnd::as_drawn));
  struct Case {
    const char* name;
    std::string off;       // the entry's rmacs as the look uses it
    std::string expected;  // what the terminal is sent
  };
  const Case cases[] = {
      // xterm's and the VT100's: G0 back to ASCII, before the cursor moves.
      {"designate ASCII", "\x1b(B", "\x1b(B" + restore},
      // The Linux console's: shift in.
      {"shift in", "\x0f", "\x0f" + restore},
      // A look without the set (UTF-8) sends no switch at all.
      {"no line drawing", "", restore},
      // Too long to keep in the handler's own storage: nothing half-sent.
      {"too long", std::string(40, 'x'), restore},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bytes_given_back_with_line_drawing_off(c.off), c.expected) << c.name;
}

}  // namespace
}  // namespace tally
