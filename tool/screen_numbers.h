// Numbers on the tool's screens: display texts written at the cursor, and
// the number the user types, read through the line entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/source_location.h"
#include "console/console.h"

namespace tally {

// write_text / write_line of the display text, fit rule on the whole text.
void write_number(TextScreen& screen, float x);
void write_number_line(TextScreen& screen, float x);
void write_integer_line(TextScreen& screen, std::int16_t n);

// parse_number of read_entry_line: the prompt, one line, its one item.
double read_number_entry(Console& console, std::string_view prompt,
                         SourceLocation where = SourceLocation::current());

}  // namespace tally
