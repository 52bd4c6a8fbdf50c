// The console as the programs use it: the screen model, the key queue with
// its decoder, the bell and the tone, over one ConsoleDevice.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "console/console_device.h"
#include "console/pc_keys.h"
#include "console/text_screen.h"

namespace tally {

class Console {
 public:
  // The keys held while the screen cannot be seen, as a PC's keyboard
  // buffer held them: beyond this many, new keys are dropped.
  static constexpr std::size_t most_held_keys = 4096;

  // module_name: the program's name in the error line, in its 8-character
  // field ("TM4     ", "RAYSWEEP").
  Console(ConsoleDevice& device, std::string module_name);

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }

  // The oldest waiting key, or the empty text. Never waits. When standard
  // input is not a terminal every byte is a key, and its end ends the program
  // in order (end_program).
  //
  // While the screen cannot be seen (a terminal too small for it), keys
  // typed on the terminal are held: polls find none and waits go on, and
  // they act in order once the screen is back, so that nothing happens
  // unseen. At most most_held_keys are held: past that the bell rings once
  // and further keys are lost.
  Text poll_key();

  // Waits for the next key. Returns nothing at the end of standard input
  // (only when it is not a terminal); the caller decides what that means.
  std::optional<Text> wait_key();

  // Is a key waiting? Takes nothing from the queue.
  bool key_waiting();

  // Blocks until input arrives (or input ends). For loops that poll without
  // waiting: call it on a pass that found no key and drew nothing, so that an
  // idle program sleeps instead of spinning.
  void wait_for_input();

  void discard_keys();

  // Puts a key text behind the waiting keys, as if typed: for keys that come
  // from elsewhere than the terminal (raysweep's window) and for scripts.
  void push_key(Text key) { keys_.push_back(std::move(key)); }

  // The short beep of the line editor.
  void bell();

  // A square wave of 37 to 32767 Hz for the duration, in clock ticks of
  // 1/18.2 s, below 65536. A frequency or a duration of 0 sounds nothing; a
  // frequency of 1 to 36, below 0 or above 32767, and a duration below 0, of
  // 65536 or more or not a number, stop with "Illegal function call".
  // Returns at once: a tone asked for while another sounds follows it, and
  // the device bounds how many may wait (the terminal's: 15, as a PC's
  // keyboard buffer held), so that keys typed meanwhile act at once.
  void sound_tone(int frequency, double duration_ticks);

  // Bring the display up to date (the presenter sends only what changed).
  void present();
  // After each frame of an animation: on a terminal someone watches, the
  // frame is shown and held for about one display refresh (1/60 s), so
  // that each is seen (over a slow line a frame the terminal has not taken
  // yet is merged into the next instead); headless or piped runs do not
  // wait at all. Keys typed meanwhile stay in the queue. The screen model
  // is not touched.
  void present_frame();

  bool input_is_console() const { return device_.input_is_terminal(); }
  bool output_is_console() const { return device_.output_is_terminal(); }
  void write_standard_output(std::string_view bytes) { device_.write_standard_output(bytes); }

  // Gives the terminal back as it was at start-up.
  void restore_console();

  // Another display is in front of the user (raysweep's window): keys act
  // whether or not the terminal can show the text screen.
  void set_other_display_in_front(bool in_front) { other_display_in_front_ = in_front; }

  const std::string& module_name() const { return module_name_; }
  ConsoleDevice& device() { return device_; }

 private:
  // Moves whatever input has arrived into the queue; waits up to timeout_ms.
  void pump(int timeout_ms);
  // A key that arrived while the keys are held: kept, unless the queue is
  // full, when it is dropped and the bell rings (once, until there is room).
  void hold_key(Text key);
  // Keys typed now are not handed out: the screen cannot be seen.
  bool keys_held() const;

  ConsoleDevice& device_;
  std::string module_name_;
  TextScreen screen_;
  std::deque<Text> keys_;
  // Whether the held keys filled the queue and the bell has rung for it.
  enum class HeldKeys { room, full };
  HeldKeys held_keys_ = HeldKeys::room;
  bool input_ended_ = false;
  bool other_display_in_front_ = false;
};

}  // namespace tally
