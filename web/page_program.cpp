/*
 * Runs a program's body under run_program and keeps a copy of the stop that ended it, for the
 * page's stop line.
 */
#include "web/page_program.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "base/stop.h"
#include "console/program_end.h"

EM_JS(void, page_program_ended, (int status, const char* stop_line), {
  Module.page.ended(status, UTF8ToString(stop_line));
});

namespace tally {

int run_on_page(Console& console, const std::function<void()>& body) {
  ProgramStop ended;
  const int status = run_program(console, [&] {
    try {
      body();
    } catch (const ProgramStop& stop) {
      ended = stop;
      // Thrown on, so that run_program still sees the stop.
      throw;
    }
  });
  page_program_ended(status, stop_line(ended, console.module_name()).c_str());
  return status;
}

}  // namespace tally
