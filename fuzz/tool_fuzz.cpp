// libFuzzer target: the whole tool on the in-memory console, driven by an
// arbitrary key stream from its start (or, for most inputs, from the menu
// loop, so that the runs reach deep into the screens). The stream arrives
// as terminal bytes for the key decoder or as piped bytes, in pieces the
// input chooses. Only the program's own stops may end a run: end_program,
// error_stop with one of the errors the tool can meet, break_stop; and
// each stop ends through the program's end as main would run it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/stop.h"
#include "console/console.h"
#include "tests/support/memory_device.h"
#include "console/program_end.h"
#include "tool/tool.h"

namespace {

bool is_tool_error(int error_number) {
  switch (error_number) {
    case tally::illegal_function_call:
    case tally::overflow:
    case tally::type_mismatch:
    case tally::input_past_end:
      return true;
    default:
      return false;
  }
}

// The tool as the title leaves it, laid out once: the frame animation is
// most of a short run's work, and it is the same for every run.
struct LaidOutTool {
  LaidOutTool() : device(true, false), console(device, "TM4     "), tool(console) {
    tally::start_tool(tool);
    tally::draw_work_area_layout(tool);
  }
  void copy_to(tally::Tool& other) const {
    other.screen = tool.screen;
    other.current_number = tool.current_number;
    other.menu_selection = tool.menu_selection;
    other.pi_value = tool.pi_value;
    other.box_column = tool.box_column;
    other.box_width = tool.box_width;
  }
  tally::MemoryDevice device;
  tally::Console console;
  tally::Tool tool;
};

const LaidOutTool& laid_out() {
  static const LaidOutTool tool;
  return tool;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* raw, std::size_t size) {
  FuzzedDataProvider data(raw, size);
  const bool terminal_input = data.ConsumeBool();
  const bool from_title = data.ConsumeIntegralInRange<int>(0, 31) == 0;
  // Standard output not the console: the stop lines go there and the end
  // does not wait for a key.
  tally::MemoryDevice device(terminal_input, false);
  while (data.remaining_bytes() > 0)
    device.type(data.ConsumeRandomLengthString(64));
  device.end_input_after_script();

  tally::Console console(device, "TM4     ");
  tally::Tool tool(console);
  try {
    if (from_title) {
      tally::run_tool(tool);
    } else {
      laid_out().copy_to(tool);
      tally::run_menu_loop(tool);
    }
  } catch (const tally::ProgramStop& stop) {
    if (stop.kind == tally::StopKind::run_time_error && !is_tool_error(stop.error_number))
      std::abort();
    const int status = tally::finish_program(console, stop);
    if (status != tally::exit_status(stop) || device.restores() != 1) std::abort();
    if (stop.kind == tally::StopKind::orderly_end && !device.standard_output().empty())
      std::abort();
    return 0;
  }
  std::abort();  // the loop never returns
}
