// The line editor keeping up with typing, on the in-memory console:
//   - a full 255-character line typed ahead in one burst, then Enter;
//   - the same line typed one key at a time (a wait before every key);
//   - editing a wrapped 254-character line: Home, Insert, a character (255),
//     Delete (254 again), Left, End; the line is the same after each round.
// Run: build/bench_line_editor
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "console/line_editor.h"
#include "tests/support/memory_device.h"

namespace {

using tally::Console;
using tally::extended_key;
using tally::LineEditor;
using tally::MemoryDevice;

// The tool's screen: all 25 rows in the window, the entry at row 23.
void prepare(Console& console) {
  console.screen().set_text_window(1, 25);
  console.screen().move_cursor(23, 30);
}

void TypedAheadFullLine(benchmark::State& state) {
  for (auto _ : state) {
    MemoryDevice device;
    Console console(device, "TM4     ");
    prepare(console);
    for (int i = 0; i < tally::max_entry_length; ++i) console.push_key("7");
    console.push_key("\r");
    benchmark::DoNotOptimize(tally::read_entry_line(console, "New Digit:  "));
  }
  state.SetItemsProcessed(state.iterations() * (tally::max_entry_length + 1));
}
BENCHMARK(TypedAheadFullLine);

void OneKeyAtATime(benchmark::State& state) {
  for (auto _ : state) {
    MemoryDevice device;
    Console console(device, "TM4     ");
    prepare(console);
    LineEditor editor(console);
    // Each key waits for the editor to block first, so none is collected.
    for (int i = 0; i < tally::max_entry_length; ++i) device.type_when_waited("7");
    device.type_when_waited("\r");
    benchmark::DoNotOptimize(editor.run());
  }
  state.SetItemsProcessed(state.iterations() * (tally::max_entry_length + 1));
}
BENCHMARK(OneKeyAtATime);

void EditingAFullLine(benchmark::State& state) {
  const std::string keys[] = {extended_key(tally::scan_home), extended_key(tally::scan_insert), "9", extended_key(tally::scan_delete),
                              extended_key(tally::scan_left), extended_key(tally::scan_end)};
  MemoryDevice device;
  Console console(device, "TM4     ");
  prepare(console);
  LineEditor editor(console);
  for (int i = 0; i < tally::max_entry_length - 1; ++i) console.push_key("7");
  try {
    (void)editor.run();
  } catch (const tally::ScriptExhausted&) {
  }
  for (auto _ : state) {
    for (const std::string& key : keys) console.push_key(key);
    try {
      (void)editor.run();
    } catch (const tally::ScriptExhausted&) {
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(keys)));
}
BENCHMARK(EditingAFullLine);

}  // namespace

BENCHMARK_MAIN();
