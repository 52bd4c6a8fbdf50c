// Display texts of numbers: sign position, at most seven significant digits
// in fixed or scientific notation, one trailing space. And the hexadecimal
// and octal digit texts of the Bases screen.
#pragma once

#include <cstdint>

#include "console/text.h"
#include "console/text_screen.h"

namespace tally {

Text format_number(float x);
Text format_integer(std::int16_t n);
Text to_hex_text(std::int32_t v);
Text to_octal_text(std::int32_t v);

// write_text / write_line of the display text, fit rule on the whole text.
void write_number(TextScreen& screen, float x);
void write_number_line(TextScreen& screen, float x);
void write_integer_line(TextScreen& screen, std::int16_t n);

}  // namespace tally
