#include "vt/terminal_input.h"

#include "vt/key_decoder.h"

namespace tally {

void TerminalInput::take(const InputToken& token, std::deque<Text>& keys) {
  if (answers_expected() && take_answer(token, answers_)) {
    // Terminals answer in order: after DA1 nothing more is due.
    if (answers_.device_attributes_seen) stop_expecting_answers();
    return;
  }
  // A DA1 answer after its window is no key, but it still tells that
  // nothing more is on its way.
  if (is_device_attributes_answer(token)) answers_.device_attributes_seen = true;
  if (learnt_keys_.decode(token, keys)) return;
  decode_key(token, keys);
}

void TerminalInput::feed(std::string_view bytes, std::deque<Text>& keys) {
  if (!bytes.empty()) last_bytes_at_ = std::chrono::steady_clock::now();
  parser_.feed(bytes, [&](const InputToken& token) { take(token, keys); });
}

void TerminalInput::settle(std::deque<Text>& keys) {
  parser_.settle([&](const InputToken& token) { take(token, keys); });
}

void TerminalInput::expect_answers() {
  answers_.device_attributes_seen = false;
  parser_.set_mode(InputMode::keys_and_answers);
}

void TerminalInput::stop_expecting_answers() { parser_.set_mode(InputMode::keys); }

}  // namespace tally
