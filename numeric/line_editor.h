// Numeric line entry: a prompt, the one-line editor, and the one-item rule
// with its "Redo from start" retry.
#pragma once

#include <string_view>

#include "console/keyboard.h"

namespace tally {

// Writes the prompt at the cursor, edits one line until Enter, performs the
// line end and returns the line's one item. Ctrl+C ends the program through
// break_stop; the end of piped input is error 62.
Text read_entry_line(Console& console, std::string_view prompt);

// parse_number of read_entry_line.
double read_number_entry(Console& console, std::string_view prompt);

}  // namespace tally
