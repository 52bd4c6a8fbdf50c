// Turns the bytes a terminal sends into PC key texts: one character for keys
// with a character code, code 0 plus the PC scan code for the others.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"

namespace tally {

class KeyDecoder {
 public:
  // Decode what arrived; complete keys are appended to keys. A sequence cut
  // off at the end of the bytes is kept until more arrive, so a sequence
  // split across reads decodes the same as one read in one piece.
  void feed(std::string_view bytes, std::deque<Text>& keys);

  // True while an incomplete sequence waits for more bytes.
  bool pending() const { return !pending_.empty() || discarding_sequence_; }

  // After a short silence: a lone ESC becomes Escape; anything else left
  // incomplete is dropped.
  void flush(std::deque<Text>& keys);

 private:
  // The bytes of a sequence that has begun but not ended.
  std::string pending_;
  // An overlong escape sequence is being skipped up to its final byte.
  bool discarding_sequence_ = false;
};

// The PC's Alt code for Alt with a letter (either case), a digit, "-" or
// "=" (Alt+A is 30); nothing for any other key.
std::optional<int> alt_scan_code(char key);

// How long a lone ESC waits for the rest of a sequence before it counts as
// the Escape key.
inline constexpr int escape_silence_ms = 40;

}  // namespace tally
