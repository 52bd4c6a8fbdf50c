#include "vt/terminal_input.h"

#include "vt/key_decoder.h"

namespace tally {

TerminalInput::Phase TerminalInput::phase(Clock::time_point now) const {
  if (phase_ == Phase::window && now >= window_ends_) return now >= due_ends_ ? Phase::keys : Phase::late;
  if (phase_ == Phase::late && now >= due_ends_) return Phase::keys;
  return phase_;
}

void TerminalInput::catch_up() {
  const Phase now = phase(Clock::now());
  if (now != phase_) enter(now);
}

void TerminalInput::enter(Phase phase) {
  phase_ = phase;
  // Strings are cut out of the input only while an answer may come in one.
  parser_.set_mode(phase == Phase::keys ? InputMode::keys : InputMode::keys_and_answers);
}

void TerminalInput::take(const InputToken& token, std::deque<Text>& keys) {
  if (phase_ == Phase::window && take_answer(token, answers_)) {
    // Terminals answer in order: after DA1 nothing more is due.
    if (answers_.device_attributes_seen) enter(Phase::keys);
    return;
  }
  if (is_device_attributes_answer(token)) {
    // A DA1 answer after its window is no key, but it still tells that
    // nothing more is on its way.
    answers_.device_attributes_seen = true;
    if (phase_ == Phase::late) enter(Phase::keys);
    return;
  }
  // Late: an answer no longer waited for, never a key.
  if (phase_ == Phase::late && is_answer(token)) return;
  if (learnt_keys_.decode(token, keys)) return;
  decode_key(token, keys);
}

void TerminalInput::feed(std::string_view bytes, std::deque<Text>& keys) {
  catch_up();
  if (!bytes.empty()) last_bytes_at_ = Clock::now();
  parser_.feed(bytes, [&](const InputToken& token) { take(token, keys); });
}

void TerminalInput::settle(std::deque<Text>& keys) {
  catch_up();
  parser_.settle([&](const InputToken& token) { take(token, keys); });
}

void TerminalInput::expect_answers(Clock::time_point window_ends, Clock::time_point due_ends) {
  answers_.device_attributes_seen = false;
  window_ends_ = window_ends;
  due_ends_ = due_ends;
  enter(Phase::window);
}

void TerminalInput::stop_expecting_answers() {
  if (phase_ == Phase::window) window_ends_ = Clock::now();
  catch_up();
}

}  // namespace tally
