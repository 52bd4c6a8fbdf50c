// What raysweep says about itself on its command line.
#pragma once

#include "base/command_line.h"

namespace tally {

// Gives the command-line parser what it answers with for raysweep: the help text, and a record
// tying that text to the program's name and version. Both are inline constants, so the files that
// include them share one copy. Quotes and line breaks stand in the raw string as typed, but a
// closing parenthesis directly followed by a double quote would end it early.
inline constexpr std::string_view raysweep_help =
    R"(Usage: raysweep [OPTION]...
Colour wipes on a 640 x 200, 16-colour screen, sweep after sweep, until the
space bar is pressed.

Options:
  --terminal  draw in this terminal even when a desktop is there
  --help      show this help and exit
  --version   show the version and exit
  --          end of the options (none may follow anyway)
Options may be shortened while they stay unambiguous (--term).

Keys: the space bar ends it, in its window or in the terminal it was started
from; every other key is ignored. Closing the window ends it too.

Screen: a window on the desktop (DISPLAY); with no desktop, this terminal,
drawn with the kitty graphics protocol, sixel or coloured cells, whichever
the terminal has; with neither, it stops with "Illegal function call".

Exit status:
  0    an orderly end (the space bar, the window closed, the end of piped keys)
  1    --help or --version could not be written out
  2    a bad option or argument
  3    the terminal to draw in cannot place the cursor (TERM=dumb)
  5    Illegal function call: no screen to draw on
  7    Out of memory

See raysweep(6).
)";

// Must stay below the help text, since its initialiser uses it.
inline constexpr ProgramOptions raysweep_options{"raysweep", "Tallymancer", "1.0", raysweep_help, true};

}  // namespace tally
