// Cost of the menu loop's passes and of drawing the result screens, on the
// in-memory console: the loop redraws the whole bar on every pass.
#include <benchmark/benchmark.h>

#include "tests/support/memory_device.h"
#include "tool/tool.h"

namespace tally {
namespace {

struct LaidOutTool {
  LaidOutTool() : console(device, "TM4     "), tool(console) {
    start_tool(tool);
    draw_work_area_layout(tool);
  }
  MemoryDevice device;
  Console console;
  Tool tool;
};

void idle_menu_pass(benchmark::State& state) {
  LaidOutTool setup;
  run_menu_pass(setup.tool);
  for (auto _ : state) benchmark::DoNotOptimize(run_menu_pass(setup.tool));
}
BENCHMARK(idle_menu_pass);

template <void (*show_screen)(Tool&)>
void result_screen(benchmark::State& state) {
  LaidOutTool setup;
  setup.tool.current_number = 1000.0f;
  for (auto _ : state) show_screen(setup.tool);
}
BENCHMARK(result_screen<show_algebra_screen>)->Name("algebra_screen");
BENCHMARK(result_screen<show_bases_screen>)->Name("bases_screen");
BENCHMARK(result_screen<show_roots_screen>)->Name("roots_screen");
BENCHMARK(result_screen<show_trig_screen>)->Name("trig_screen");

}  // namespace
}  // namespace tally

BENCHMARK_MAIN();
