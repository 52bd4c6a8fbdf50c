// A small program on the real console, for trying the terminal layer by
// hand and from the end-to-end tests: shows a few colours and glyphs, and on
// row 10 the key texts it polls, in hexadecimal.
//   q ends in order, e stops with "Overflow", b with a break, w waits idle.
#include <cstdio>

#include "console/program_end.h"
#include "terminal/terminal_device.h"

namespace {

void run(tally::Console& console) {
  tally::TextScreen& screen = console.screen();
  screen.set_colours(15, 0, 0);
  screen.clear_screen();
  screen.set_text_window(1, 25);
  for (int colour = 0; colour < 16; ++colour) {
    screen.set_colours(colour, colour == 0 ? 7 : 0);
    screen.move_cursor(1, colour * 5 + 1, 0);
    char label[8];
    std::snprintf(label, sizeof label, "C%02d", colour);
    screen.write_text(label);
  }
  screen.set_colours(14, 4);
  screen.move_cursor(3, 1, 0);
  screen.write_text(tally::join("\xDA\xC4\xBF\xB3\xC0\xD9\xCD\xFB", " probe"));
  screen.set_colours(15, 0);
  screen.move_cursor(25, 1, 0);
  screen.write_text("bottom row");
  screen.move_cursor(25, 71, 0);
  screen.write_text("last cells");
  int shown = 0;
  for (;;) {
    const tally::Text key = console.poll_key();
    if (key.empty()) {
      console.wait_for_input();
      continue;
    }
    if (key == "q") tally::end_program();
    if (key == "e") tally::error_stop(tally::overflow);
    if (key == "b") {
      screen.move_cursor(20, 5);
      screen.write_text("typed");
      tally::break_stop();
    }
    if (key == "v") {
      screen.move_cursor(12, 10, 1);
      continue;
    }
    std::string hex;
    for (const char byte : key) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
      if (!hex.empty()) hex += ' ';
      hex += digits;
    }
    screen.set_colours(10, 0);
    screen.move_cursor(10, 1, 0);
    screen.write_text(tally::spaces(80));
    screen.move_cursor(10, 1, 0);
    char line[64];
    std::snprintf(line, sizeof line, "key %d: %s", ++shown, hex.c_str());
    screen.write_text(line);
  }
}

}  // namespace

int main() {
  tally::TerminalDevice terminal;
  tally::Console console(terminal, "PROBE");
  return tally::run_program(console, [&] { run(console); });
}
