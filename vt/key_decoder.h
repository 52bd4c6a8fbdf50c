// What the terminal's tokens mean as PC keys: one character for keys with a
// character code, code 0 plus the PC scan code for the others. The
// sequences are a table in key_decoder.cpp; cutting the bytes into tokens
// is input_parser.h's job, and terminal_input.h joins the two.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "vt/input_parser.h"

namespace tally {

// The keys of one token, appended to keys: none for a sequence no key
// sends (a mouse report, an unknown or malformed sequence, a string).
void decode_key(const InputToken& token, std::deque<Text>& keys);

// The sequences a terminal's own description says its special keys send
// (Insert, the arrows, the function keys...), learnt at the start and
// matched before the table: where the description and the table differ,
// the description wins (TERM=ansi's Insert is ESC [ L, which st sends for
// Ctrl+Insert). The table stays for every form a description leaves out.
class LearntKeys {
 public:
  // The sequence is key from now on, if it is an escape sequence the
  // parser cuts into one token (a control sequence, an SS3 or a Linux
  // function key sequence); a single byte (some descriptions give DEL for
  // Delete, which most terminals' Backspace sends), a sequence the table
  // reads as a character (the numeric keypad's, which vt100's entry names
  // F5 to F10) or anything else stays with the table. The first key learnt
  // for a sequence keeps it. True if learnt.
  bool learn(std::string_view sequence, Text key);
  // The token's key, appended to keys, if it is one learnt; true then.
  bool decode(const InputToken& token, std::deque<Text>& keys) const;
  bool empty() const { return learnt_.empty(); }

 private:
  struct Learnt {
    InputToken token;
    Text key;
  };
  std::vector<Learnt> learnt_;
};

}  // namespace tally
