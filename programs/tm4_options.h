// What tm4 says about itself on its command line.
#pragma once

#include "base/command_line.h"

namespace tally {

// Supplies tm4's help text and the record that hands it to the command-line parser with the name
// and version. The text is a raw string, so the \r in the printf example reaches the user as a
// backslash and an r, which printf then turns into Enter. That example's keys are a space to
// begin, i for Input, 8 and Enter, r for Roots, then q and y to quit. The trigonometry figures can
// be checked by hand: 0.9893582 times 0.01745329 is 0.01726756, whereas the sine of 8 degrees
// would be about 0.139. Likewise &H1F is 31 and &O17 is 15.
inline constexpr std::string_view tm4_help =
    R"(Usage: tm4 [OPTION]
Tallymancer 4.00, a full-screen number tool for the terminal: enter one
number and read its algebra, bases, roots and trigonometry.

Options:
  --help     show this help and exit
  --version  show the version and exit
  --         end of the options (none may follow anyway)
Options may be shortened while they stay unambiguous (--ver).

Keys:
  title          the space bar begins
  menu           A Algebra, B Bases, I Input, R Roots, T Trig., Q Quit;
                 6 and 4 move the highlight, the space bar runs its item
  quit prompt    Y or y ends the program, N or n goes back
  number entry   a line editor: Enter accepts; Backspace, Delete, Left,
                 Right, Home, End, Ctrl+Left, Ctrl+Right, Ctrl+End, Tab,
                 Insert (overwrite or insert), Escape (clear the line);
                 Ctrl+C stops the program with *Break*
  numbers        12, -1.5e3, .5, 1D2, &H1F (hexadecimal), &O17 (octal)

Trig. shows each function of the number taken in radians; the "Degrees"
line under it is that same result multiplied by pi/180 (sin 8 gives
0.9893582 and, beneath it, 1.726756E-02), not the function of the number
taken in degrees. It is kept that way on purpose, as the original showed it.

Standard input that is not a terminal is read byte by byte as keys, a
carriage return for Enter; its end ends the program in order:
  printf ' i8\rrqy' | tm4

Terminal size: 80 x 25 shows the whole screen; on 80 x 24 the last row is
brought into view when it is used; a smaller terminal shows a notice of the
size needed until it is resized.

Exit status:
  0    an orderly end (Quit, or the end of piped input)
  1    --help or --version could not be written out
  2    a bad option or argument
  3    the terminal cannot place the cursor (TERM=dumb)
  5    Illegal function call (a value outside a function's domain)
  6    Overflow (a number too large for single precision)
  7    Out of memory
  11   Division by zero
  13   Type mismatch (a number that does not fit its type mark)
  62   Input past end of file (piped keys ended inside an entry)
  130  a break (Ctrl+C during the number entry)

See tm4(1).
)";

// The final flag is false here and true in raysweep's record; the version matches the 4.00 in the
// help text's heading, so change both together.
inline constexpr ProgramOptions tm4_options{"tm4", "Tallymancer", "4.00", tm4_help, false};

}  // namespace tally
