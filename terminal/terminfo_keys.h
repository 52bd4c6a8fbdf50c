// The special keys of the terminal's terminfo entry as the key reader
// learns them: each string the entry gives for Insert, Delete, Home, End,
// Page Up, Page Down, the arrows and F1 to F12, with the PC key it is.
#pragma once

#include "terminal/terminal_capabilities.h"
#include "vt/key_decoder.h"

namespace tally {

LearntKeys learnt_keys(const TerminfoKeys& keys);

}  // namespace tally
