// What the terminal's tokens mean as PC keys: one character for keys with a
// character code, code 0 plus the PC scan code for the others. The
// sequences are a table in key_decoder.cpp; cutting the bytes into tokens
// is input_parser.h's job, and terminal_input.h joins the two.
#pragma once

#include <deque>

#include "base/text.h"
#include "vt/input_parser.h"

namespace tally {

// The keys of one token, appended to keys: none for a sequence no key
// sends (a mouse report, an unknown or malformed sequence, a string).
void decode_key(const InputToken& token, std::deque<Text>& keys);

}  // namespace tally
