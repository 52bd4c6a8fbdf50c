// Before a program takes its terminal: is there one, and can it show a full
// screen? Both checks speak to the user on standard error, once, before any
// byte reaches the terminal.
#pragma once

#include <string_view>

#include "terminal/terminal_profile.h"

namespace tally {

// Exit status of a program refused a terminal that cannot place its cursor.
inline constexpr int unfit_terminal_status = 3;

// Over ssh without a terminal (ssh host tm4: standard input and output are
// pipes, there is no controlling terminal, and SSH_CONNECTION or SSH_CLIENT
// is set), one line on standard error saying so and naming ssh -t. Anywhere
// else nothing: piped runs stay silent.
void hint_when_no_terminal(std::string_view program);

// The terminal the screen would go to (standard output, else the
// controlling terminal) cannot place the cursor: the profile's TERM is
// "dumb" or its terminfo entry has no cup (an editor's shell buffer). Then one line on
// standard error and true: the program ends with unfit_terminal_status
// instead of sending escape sequences. With no terminal at all (piped keys
// and output) there is nothing to refuse.
bool refuse_terminal_without_cursor_addressing(std::string_view program,
                                               const TerminalProfile& profile);

}  // namespace tally
