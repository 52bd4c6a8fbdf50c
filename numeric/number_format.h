// Display texts of numbers: sign position, at most seven significant digits
// in fixed or scientific notation, one trailing space. And the hexadecimal
// and octal digit texts of the Bases screen.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tally {

Text format_number(float x);
Text format_integer(std::int16_t n);
Text to_hex_text(std::int32_t v);
Text to_octal_text(std::int32_t v);

}  // namespace tally
