// Typed text to a double: decimal with blanks, sign, point and exponent;
// "&H" hexadecimal and "&O" / "&" octal; the type marks % & ! #.
#pragma once

#include <string_view>

#include "base/source_location.h"

namespace tally {

// Never reads past the text; any bytes are safe input. Text without a number
// gives 0. Error 6 when the value rounds beyond the largest double, error 13
// when a % or & type mark does not fit the number (looked at first).
double parse_number(std::string_view text,
                    SourceLocation where = SourceLocation::current());

}  // namespace tally
