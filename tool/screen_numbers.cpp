/*
 * Turns numbers into display text before writing them at the cursor, and reads a typed line whole
 * before parsing it, with the same source location given to both steps.
 */
#include "tool/screen_numbers.h"

#include "console/line_editor.h"
#include "numeric/number_format.h"
#include "numeric/number_parse.h"

namespace tally {

void write_number(TextScreen& screen, float x) { screen.write_text(format_number(x)); }
void write_number_line(TextScreen& screen, float x) { screen.write_line(format_number(x)); }
void write_integer_line(TextScreen& screen, std::int16_t n) { screen.write_line(format_integer(n)); }

double read_number_entry(Console& console, std::string_view prompt, SourceLocation where) {
  return parse_number(read_entry_line(console, prompt, where), where);
}

}  // namespace tally
