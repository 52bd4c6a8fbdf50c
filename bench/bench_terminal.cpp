// Bytes the terminal presenter sends: per idle poll (nothing changed), per
// full repaint of a busy screen, per highlight move in a menu bar, and per
// view switch on a terminal of 24 rows (row 25 coming into view and going).
#include <benchmark/benchmark.h>

#include "vt/terminal_presenter.h"

namespace tally {
namespace {

// A screen like tm4's: a frame over most rows, a menu bar of twelve items,
// text in several colours.
TextScreen busy_screen(int highlighted) {
  TextScreen screen;
  screen.set_colours(15, 0, 0);
  screen.clear_screen();
  screen.set_text_window(1, 25);
  screen.set_colours(1, 0);
  screen.move_cursor(5, 1, 0);
  screen.write_text(join(join("\xDA", repeat_char(78, 196)), "\xBF"));
  for (int row = 6; row <= 19; ++row) {
    screen.move_cursor(row, 1, 0);
    screen.write_text(join(join("\xB3", spaces(78)), "\xB3"));
  }
  screen.move_cursor(20, 1, 0);
  screen.write_text(join(join("\xC0", repeat_char(78, 196)), "\xD9"));
  for (int item = 0; item < 12; ++item) {
    screen.set_colours(item == highlighted ? 14 : 15, item == highlighted ? 4 : 0);
    screen.move_cursor(2 + item / 6, 11 + (item % 6) * 10, 0);
    screen.write_text(" [X]label ");
  }
  screen.set_colours(14, 0);
  for (int row = 8; row <= 15; ++row) {
    screen.move_cursor(row, 10, 0);
    screen.write_text("Sine:        Radians:   .8414709 ");
  }
  return screen;
}

void idle_poll(benchmark::State& state) {
  TerminalPresenter presenter;
  const TextScreen screen = busy_screen(0);
  (void)presenter.render(screen, {});
  std::size_t bytes = 0;
  for (auto _ : state) bytes += presenter.render(screen, {}).size();
  state.counters["bytes_per_poll"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(idle_poll);

void full_repaint(benchmark::State& state) {
  TerminalPresenter presenter;
  const TextScreen screen = busy_screen(0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    presenter.invalidate();
    bytes += presenter.render(screen, {}).size();
  }
  state.counters["bytes_per_repaint"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(full_repaint);

void highlight_move(benchmark::State& state) {
  TerminalPresenter presenter;
  const TextScreen first = busy_screen(0);
  const TextScreen second = busy_screen(1);
  (void)presenter.render(first, {});
  std::size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    bytes += presenter.render(flip ? first : second, {}).size();
    flip = !flip;
  }
  state.counters["bytes_per_move"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(highlight_move);

// On 80 x 24: the stop line written on row 25 brings rows 2 to 25 into view
// (a scroll up and the new row), and row 25 blanked again brings rows 1 to 24
// back (a scroll down and the old top row).
void view_switch_80x24(benchmark::State& state) {
  const TerminalSize size{24, 80};
  TerminalPresenter presenter;
  // tm4's product name on row 1, to be drawn again when it comes back.
  TextScreen rows_1_to_24 = busy_screen(0);
  rows_1_to_24.set_colours(12, 0);
  rows_1_to_24.move_cursor(1, 32, 0);
  rows_1_to_24.write_text("Tallymancer 4.00");
  TextScreen rows_2_to_25 = rows_1_to_24;
  rows_2_to_25.move_cursor(25, 1, 0);
  rows_2_to_25.write_plain("Hit any key to return to system");
  rows_2_to_25.move_cursor(23, 1, 0);
  (void)presenter.render(rows_1_to_24, size);
  std::size_t up = 0;
  std::size_t down = 0;
  for (auto _ : state) {
    up += presenter.render(rows_2_to_25, size).size();
    down += presenter.render(rows_1_to_24, size).size();
  }
  presenter.invalidate();
  const auto repaint = static_cast<double>(presenter.render(rows_2_to_25, size).size());
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["bytes_up"] = benchmark::Counter(static_cast<double>(up) / iterations);
  state.counters["bytes_down"] = benchmark::Counter(static_cast<double>(down) / iterations);
  state.counters["bytes_repaint"] = benchmark::Counter(repaint);
}
BENCHMARK(view_switch_80x24);

}  // namespace
}  // namespace tally

BENCHMARK_MAIN();
