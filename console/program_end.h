// The end of a program on the console: the stop lines, the "Hit any key"
// wait and the terminal given back, and the one way both programs run their
// body and turn whatever ends it into an exit status.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/stop.h"
#include "console/console.h"

namespace tally {

// The line a break leaves where the cursor stands.
inline constexpr std::string_view break_text = "*Break*";

// The line a stop leaves: the error line of a run-time error, break_text
// for a break, nothing for an orderly end.
std::string stop_line(const ProgramStop& stop, std::string_view module_name);

// The end sequence: stop lines, the "Hit any key" wait when both standard
// input and output are the console, then restore_console. Returns the exit
// status for main to return.
int finish_program(Console& console, const ProgramStop& stop);

// Exit status when memory runs out: the one failure outside the program's
// own stops that a build can meet.
inline constexpr int out_of_memory_status = 7;

// Runs body until it stops and ends the program in order: a ProgramStop goes
// through finish_program; running out of memory writes "Out of memory" and
// gives the terminal back. before_end runs first in either case (raysweep
// closes its window there, so that the end returns to the text screen alone).
int run_program(Console& console, const std::function<void()>& body,
                const std::function<void()>& before_end = {});

}  // namespace tally
