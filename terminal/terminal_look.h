// What the presenter is told of the terminal, from its profile: the colours
// (or the monochrome look where the entry has none), how blanks reach it,
// and the bytes of each character in the locale's codeset.
#pragma once

#include <string_view>

#include "terminal/terminal_profile.h"
#include "vt/terminal_presenter.h"

namespace tally {

// The screens take the PC's monochrome look where the entry has fewer than
// 8 colours or says none (vt100, vt220, xterm-mono), unless COLORTERM asks
// for 24-bit colour; without an entry, colours as before.
bool shows_monochrome(const TerminalProfile& profile);

// The locale's codeset is read as UTF-8 for the screens: UTF-8 itself, and
// the C and POSIX locales' ASCII (whose terminals read UTF-8 in practice),
// and an unknown one.
bool codeset_reads_utf8(std::string_view codeset);

TerminalLook terminal_look(const TerminalProfile& profile);

}  // namespace tally
