#include "console/console.h"

#include "base/stop.h"

namespace tally {

Console::Console(ConsoleDevice& device, std::string module_name)
    : device_(device), module_name_(std::move(module_name)) {}

void Console::pump(int timeout_ms) {
  if (input_ended_) return;
  InputRead read = device_.read_input(timeout_ms);
  if (read.ended) input_ended_ = true;
  if (!keys_held()) {
    held_keys_ = HeldKeys::room;
    for (Text& key : read.keys) keys_.push_back(std::move(key));
    return;
  }
  for (Text& key : read.keys) hold_key(std::move(key));
}

void Console::hold_key(Text key) {
  if (keys_.size() < most_held_keys) {
    held_keys_ = HeldKeys::room;
    keys_.push_back(std::move(key));
    return;
  }
  if (held_keys_ == HeldKeys::full) return;
  held_keys_ = HeldKeys::full;
  device_.bell();
}

bool Console::keys_held() const {
  // Piped keys are a script, not someone typing at a hidden screen; a
  // terminal that has hung up has nobody left to show anything to.
  return !other_display_in_front_ && !input_ended_ && device_.input_is_terminal() &&
         device_.screen_hidden();
}

Text Console::poll_key() {
  present();
  if (keys_.empty()) pump(0);
  // A lone ESC typed just now: give the rest of its sequence a moment.
  if (keys_.empty() && device_.input_pending()) pump(device_.pending_key_wait_ms());
  if (keys_held()) return Text();
  if (keys_.empty()) {
    if (input_ended_) end_program();
    return Text();
  }
  Text key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<Text> Console::wait_key() {
  present();
  while (keys_.empty() || keys_held()) {
    if (input_ended_) return std::nullopt;
    pump(-1);
  }
  Text key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool Console::key_waiting() {
  if (keys_.empty()) pump(0);
  return !keys_.empty() && !keys_held();
}

void Console::wait_for_input() {
  present();
  if ((keys_.empty() || keys_held()) && !input_ended_) pump(-1);
}

void Console::discard_keys() {
  pump(0);
  // A key whose bytes have begun to arrive goes with the rest: let the rest
  // of its sequence come in, then drop whatever is still incomplete, so that
  // it cannot turn up as a key after the discard.
  if (device_.input_pending()) pump(device_.pending_key_wait_ms());
  if (device_.input_pending()) device_.settle_input(keys_);
  keys_.clear();
}

void Console::bell() { device_.bell(); }

void Console::sound_tone(int frequency, double duration_ticks) {
  if ((frequency >= 1 && frequency <= 36) || frequency < 0 || frequency > 32767)
    error_stop(illegal_function_call);
  if (duration_ticks < 0.0 || duration_ticks >= 65536.0 || duration_ticks != duration_ticks)
    error_stop(illegal_function_call);
  // No frequency or no length: nothing to sound.
  if (frequency == 0 || duration_ticks == 0.0) return;
  present();
  device_.sound_tone(frequency, duration_ticks / 18.2);
}

void Console::present() { device_.present(screen_); }

void Console::present_frame() { device_.present_frame(screen_); }

void Console::restore_console() { device_.restore(); }

}  // namespace tally
