// libFuzzer target: the line editor driven by arbitrary key texts on a text
// screen. The window, the prompt's place and the keys come from the input.
// Every time the editor waits for a key:
//   - the line holds at most 255 characters and the cursor index lies
//     within it (0 to its length);
//   - the cells from where the line starts show the line, and every cell of
//     the window after it is blank;
//   - the shown cursor stands on the cell of the cursor index;
//   - rows outside the window never change, and the rows above the entry
//     change only by the window scrolling up, whole rows at a time.
// Only the program's own stops may end a run: the break key, or the end of
// the keys (input past end).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/stop.h"
#include "console/console.h"
#include "console/line_editor.h"
#include "tests/support/memory_device.h"
#include "console/pc_colours.h"

namespace {

using tally::screen_columns;
using tally::screen_rows;

int linear(int row, int column) { return (row - 1) * screen_columns + (column - 1); }

// A row's marker: a letter of its own and a colour of its own.
char marker_code(int row) { return static_cast<char>('A' + row); }
int marker_colour(int row) { return 1 + row % 15; }

void fill_row(tally::TextScreen& screen, int row) {
  screen.set_colours(marker_colour(row), tally::black);
  screen.move_cursor(row, 1, 0);
  screen.write_text(std::string(screen_columns, marker_code(row)));
}

bool row_is_marker(const tally::TextScreen& screen, int row, int marker_row) {
  for (int column = 1; column <= screen_columns; ++column) {
    const tally::Cell& cell = screen.cell(row, column);
    if (cell.code != static_cast<unsigned char>(marker_code(marker_row)) ||
        cell.foreground != marker_colour(marker_row))
      return false;
  }
  return true;
}

struct Layout {
  int window_first = 1;
  int window_last = 24;
  int entry_row = 23;  // the prompt's row
  std::string prompt;
  int start = 0;  // linear cell of line index 0 before any scrolling
};

// Checks the screen against the editor each time the program presents it.
class CheckingDevice : public tally::MemoryDevice {
 public:
  CheckingDevice() : MemoryDevice(true, true) {}
  void present(const tally::TextScreen& screen) override {
    MemoryDevice::present(screen);
    if (editor != nullptr) check(screen);
  }
  // The whole screen at the end of a run; at each key only the rows the
  // line can have reached (the editor writes nowhere else), for speed.
  void check(const tally::TextScreen& screen, bool whole_screen = false) const;

  const tally::LineEditor* editor = nullptr;
  Layout layout;
};

void CheckingDevice::check(const tally::TextScreen& screen, bool whole_screen) const {
  const tally::Text& line = editor->text();
  const int length = static_cast<int>(line.size());
  if (length > tally::max_entry_length) std::abort();
  if (editor->cursor_index() < 0 || editor->cursor_index() > length) std::abort();

  if (whole_screen)
    for (int row = 1; row <= screen_rows; ++row)
      if ((row < layout.window_first || row > layout.window_last) &&
          !row_is_marker(screen, row, row))
        std::abort();
  // The rows above the entry were marked: the window's first row tells how
  // far it has scrolled, and every row above the entry shows its marker
  // moved up by as much.
  const int scrolled = [&] {
    for (int shift = 0; layout.window_first + shift < layout.entry_row; ++shift)
      if (row_is_marker(screen, layout.window_first, layout.window_first + shift)) return shift;
    std::abort();
  }();
  if (whole_screen)
    for (int row = layout.window_first; row + scrolled < layout.entry_row; ++row)
      if (!row_is_marker(screen, row, row + scrolled)) std::abort();

  const int start = layout.start - scrolled * screen_columns;
  const int prompt_start = linear(layout.entry_row - scrolled, 1);
  for (int at = 0; at < static_cast<int>(layout.prompt.size()); ++at) {
    const int position = prompt_start + at;
    if (screen.cell(position / screen_columns + 1, position % screen_columns + 1).code !=
        static_cast<unsigned char>(layout.prompt[static_cast<std::size_t>(at)]))
      std::abort();
  }
  const int window_end = linear(layout.window_last, screen_columns);
  const int checked_end =
      whole_screen ? window_end : std::min(window_end, start + tally::max_entry_length + screen_columns);
  for (int position = start; position <= checked_end; ++position) {
    const int index = position - start;
    const unsigned char expected =
        index < length ? static_cast<unsigned char>(line[static_cast<std::size_t>(index)]) : ' ';
    if (screen.cell(position / screen_columns + 1, position % screen_columns + 1).code != expected)
      std::abort();
  }
  if (screen.cursor_visible() &&
      linear(screen.cursor_row(), screen.cursor_column()) != start + editor->cursor_index())
    std::abort();
}

tally::Text next_key(FuzzedDataProvider& data) {
  const auto code = data.ConsumeIntegral<unsigned char>();
  if (code != 0) return tally::Text(1, static_cast<char>(code));
  return tally::extended_key(data.ConsumeIntegral<unsigned char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* raw, std::size_t size) {
  FuzzedDataProvider data(raw, size);
  CheckingDevice device;
  tally::Console console(device, "FUZZ    ");
  tally::TextScreen& screen = console.screen();
  Layout& layout = device.layout;

  // A window of at least seven rows with six marked rows above the entry:
  // more than a line of 255 characters can scroll away.
  layout.window_first = data.ConsumeIntegralInRange<int>(1, 10);
  layout.window_last = data.ConsumeIntegralInRange<int>(layout.window_first + 6, 25);
  layout.entry_row = data.ConsumeIntegralInRange<int>(layout.window_first + 6, layout.window_last);
  layout.prompt = std::string(data.ConsumeIntegralInRange<std::size_t>(0, screen_columns), '?');

  screen.set_colours(tally::white, tally::black, tally::black);
  screen.clear_screen();
  screen.set_text_window(1, screen_rows);
  for (int row = 1; row <= screen_rows; ++row)
    if (row < layout.entry_row || row > layout.window_last) fill_row(screen, row);
  screen.set_text_window(layout.window_first, layout.window_last);
  screen.set_colours(data.ConsumeIntegralInRange<int>(0, 31), data.ConsumeIntegralInRange<int>(0, 7));
  screen.move_cursor(layout.entry_row, 1, 0);
  screen.write_text(layout.prompt);
  layout.start = linear(layout.entry_row, 1) + static_cast<int>(layout.prompt.size());

  while (data.remaining_bytes() > 0) console.push_key(next_key(data));
  device.end_input_after_script();

  tally::LineEditor editor(console);
  device.editor = &editor;
  try {
    const tally::Text line = editor.run();
    if (line != editor.text() || line.size() > static_cast<std::size_t>(tally::max_entry_length))
      std::abort();
  } catch (const tally::ProgramStop& stop) {
    const bool break_key = stop.kind == tally::StopKind::break_key;
    const bool past_end = stop.kind == tally::StopKind::run_time_error &&
                          stop.error_number == tally::input_past_end;
    if (!break_key && !past_end) std::abort();
  }
  device.check(screen, true);
  return 0;
}
