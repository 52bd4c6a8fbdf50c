// tm4 sessions seen two ways, for the end-to-end tests that compare them:
// the screen a terminal emulator shows, and the screen model the same keys
// give on the in-memory console.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/stop.h"
#include "console/console.h"
#include "console/cp437.h"
#include "tests/support/memory_device.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/title_frame.h"
#include "tool/tool.h"

namespace tally::e2e {

// What a terminal shows: every cell, and the cursor.
struct ShownScreen {
  std::vector<ScreenCell> cells;  // row by row
  bool cursor_visible = false;
  int cursor_row = 0;
  int cursor_column = 0;
  int cursor_shape = 0;
};

inline ShownScreen shown_screen(const PtyTerminal& terminal) {
  ShownScreen shown;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) shown.cells.push_back(terminal.cell(row, column));
  shown.cursor_visible = terminal.cursor_visible();
  shown.cursor_row = terminal.cursor_row();
  shown.cursor_column = terminal.cursor_column();
  shown.cursor_shape = terminal.cursor_shape();
  return shown;
}

inline bool is_blank(const std::string& text) { return text.empty() || text == " " || text == "\u00a0"; }

// A cell as a person sees it: the glyph, its colour where it has a glyph,
// and the background (the terminal's default background is black).
inline bool same_look(const ScreenCell& a, const ScreenCell& b) {
  const auto background = [](int colour) { return colour < 0 ? 0 : colour; };
  if (is_blank(a.text) != is_blank(b.text)) return false;
  if (!is_blank(a.text) && (a.text != b.text || a.foreground != b.foreground)) return false;
  return background(a.background) == background(b.background);
}

inline std::string describe(const ScreenCell& cell) {
  std::ostringstream out;
  out << "'" << cell.text << "' fg " << cell.foreground << " bg " << cell.background;
  return out.str();
}

// The first difference between two shown screens, or the empty text.
inline std::string difference(const ShownScreen& expected, const ShownScreen& actual) {
  for (std::size_t at = 0; at < expected.cells.size(); ++at)
    if (!same_look(expected.cells[at], actual.cells[at])) {
      std::ostringstream out;
      out << "cell (" << at / 80 + 1 << ", " << at % 80 + 1 << "): expected "
          << describe(expected.cells[at]) << ", shown " << describe(actual.cells[at]);
      return out.str();
    }
  if (expected.cursor_visible != actual.cursor_visible)
    return expected.cursor_visible ? "the cursor is hidden" : "the cursor is shown";
  if (expected.cursor_visible &&
      (expected.cursor_row != actual.cursor_row || expected.cursor_column != actual.cursor_column ||
       expected.cursor_shape != actual.cursor_shape)) {
    std::ostringstream out;
    out << "cursor at (" << actual.cursor_row << ", " << actual.cursor_column << ") shape "
        << actual.cursor_shape << ", expected (" << expected.cursor_row << ", "
        << expected.cursor_column << ") shape " << expected.cursor_shape;
    return out.str();
  }
  return "";
}

// The screen model as a terminal should show it.
inline ShownScreen expected_screen(const TextScreen& screen) {
  ShownScreen shown;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen.cell(row, column);
      ScreenCell expected;
      expected.text = cell.code == 0 ? " " : std::string(cp437_to_utf8(cell.code));
      expected.foreground = ansi_for_pc[cell.foreground & 15];
      expected.background = ansi_for_pc[cell.background & 7];
      shown.cells.push_back(expected);
    }
  shown.cursor_visible = screen.cursor_visible();
  shown.cursor_row = screen.cursor_row();
  shown.cursor_column = screen.cursor_column() > 80 ? 80 : screen.cursor_column();
  // libvterm's shapes: 1 block, 2 underline.
  shown.cursor_shape = screen.cursor_shape() == CursorShape::underline ? 2 : 1;
  return shown;
}

// The screen tm4 shows once it has taken every key, on the in-memory console:
// the frame it last presented before the keys ran out, which is what a
// terminal shows while the program waits for more (the end of the keys
// then ends it, in order or on the end of input).
struct MemorySession {
  TextScreen screen;
  std::optional<ProgramStop> stop;  // how the keys ran out
  int tones = 0;
};

class PresentedScreen : public MemoryDevice {
 public:
  PresentedScreen() : MemoryDevice(true, true) {}
  void present(const TextScreen& screen) override {
    MemoryDevice::present(screen);
    last = screen;
  }
  TextScreen last;
};

// Each piece of keys arrives once the program waits for input, as keys
// typed by someone who watches the screen do.
inline MemorySession run_in_memory(const std::vector<std::string>& pieces) {
  PresentedScreen device;
  for (const std::string& piece : pieces) device.type_when_waited(piece);
  device.end_input_after_script();
  Console console(device, "TM4     ");
  Tool tool(console);
  MemorySession session;
  try {
    run_tool(tool);
  } catch (const ProgramStop& stop) {
    session.stop = stop;
  }
  session.screen = device.last;
  session.tones = static_cast<int>(device.tones().size());
  return session;
}

// Line wrap as the terminal has it now: text written past the last column
// goes on to the next row only with wrap on. Writes on the emulator's
// screen (row 10), so it comes after every other look at the screen.
inline bool line_wrap_on(PtyTerminal& terminal) {
  terminal.scribble("\x1b[10;79HWXYZ");
  return terminal.row_text(11, 1, 2) == "YZ";
}

}  // namespace tally::e2e
