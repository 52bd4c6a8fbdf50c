// What tm4 says about itself on its command line.
#pragma once

#include "console/command_line.h"

namespace tally {

// Keeps tm4's command-line texts as compile-time constants. The help is a raw string literal, so
// its line breaks and indentation are part of the text exactly as typed, and the options object
// gathers it with the program's name and version. Keys and exit statuses are plain prose here:
// nothing in these lines ties them to the code that handles them, so a change of either has to be
// repeated by hand.
inline constexpr std::string_view tm4_help =
    R"(Usage: tm4 [OPTION]
Tallymancer 4.00, a full-screen number tool for the terminal: enter one
number and read its algebra, bases, roots and trigonometry.

Options:
  --help     show this help and exit
  --version  show the version and exit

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

Standard input that is not a terminal is read byte by byte as keys, a
carriage return for Enter; its end ends the program in order:
  printf ' i8\rrqy' | tm4

Terminal size: 80 x 25 shows the whole screen; on 80 x 24 the last row is
brought into view when it is used; a smaller terminal shows a notice of the
size needed until it is resized.

Exit status:
  0    an orderly end (Quit, or the end of piped input)
  5, 6, 11, 13, 62
       the number of the run-time error that stopped the program
  130  a break (Ctrl+C during the number entry)
  2    a bad option
  7    out of memory

See tm4(1).
)";

// The version stands here and again in the second line of tm4_help, so both must change together.
inline constexpr ProgramOptions tm4_options{"tm4", "4.00", tm4_help, false};

}  // namespace tally
