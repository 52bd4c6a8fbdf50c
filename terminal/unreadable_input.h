// Standard input that is there but cannot be read: nohup, when standard
// input is the terminal, puts /dev/null opened for writing only in its
// place. A full-screen program then takes its keys from the controlling
// terminal, as it would have from standard input; with no terminal to read
// there is nothing to take keys from, and the program says so.
#pragma once

#include <string_view>

namespace tally {

// Exit status of a program whose standard input cannot be read, with no
// controlling terminal to read keys from instead.
inline constexpr int unreadable_input_status = 4;

// Standard input is open but no read can succeed: opened for writing only,
// a directory, or a path descriptor. A closed one is not (it reads as empty
// once the terminal device has opened /dev/null there).
bool standard_input_unreadable();

// When standard input cannot be read, the controlling terminal is opened in
// its place (descriptor 0), so that keys come from the terminal; true if
// standard input can be read now (or always could).
bool read_keys_from_terminal_if_input_unreadable();

// The same for a program that has no other keys: true when standard input
// still cannot be read, after one line on standard error saying why; the
// program then ends with unreadable_input_status.
bool refuse_unreadable_input(std::string_view program);

}  // namespace tally
