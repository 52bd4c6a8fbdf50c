// The keys of raysweep's window: SDL's key codes and typed text turned into
// the same key texts the terminal's keys give, for the console's queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "console/console.h"

namespace tally {

// The key text of a key pressed in the window (SDL key code and modifier
// state), or nothing for a key that has no key text of its own (Shift
// alone, for example).
std::optional<Text> window_key_text(std::int32_t key_code, std::uint16_t modifiers);

// Turns the window's key presses and typed text into key texts for the
// console, one key per press. Characters such as punctuation or Shift with
// a digit are known only from the text the press types, which follows the
// press; a press already taken as a character key does not count again
// through its text.
class WindowKeyReader {
 public:
  void key_pressed(std::int32_t key_code, std::uint16_t modifiers, Console& console);
  void text_typed(std::string_view utf8, Console& console);

 private:
  bool text_already_taken_ = false;
};

}  // namespace tally
