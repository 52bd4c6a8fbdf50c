// The seam between the console model and the machine: the one interface
// behind which the real terminal (and audio) and the in-memory test double sit.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string_view>
#include <thread>

#include "base/text.h"

namespace tally {

class TextScreen;

struct InputRead {
  std::deque<Text> keys;  // what arrived, as keys
  bool ended = false;     // standard input is over (only when it is not a terminal)
};

// Tones asked for while one sounds wait their turn, at most this many, as a
// PC's keyboard buffer held 15 keys: a burst of wrong keys at a prompt (a
// paste, a held key) queues no more than 15 behind the one sounding, about
// 1.7 s of the quit prompt's tones; beyond that a tone is dropped, as the
// full buffer dropped a key. Every device keeps to it.
inline constexpr std::size_t most_waiting_tones = 15;

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Bring the display up to date with the model. Called when the program
  // polls or waits for a key, never in the middle of an operation.
  virtual void present(const TextScreen& screen) = 0;

  // One frame of an animation has been drawn in the model. Where the screen
  // is watched on a terminal, it is shown now and held for about a display
  // refresh before the program goes on, or left for the next frame while
  // the terminal has not yet taken the last; elsewhere (headless, piped, in
  // memory) nothing happens and nothing waits.
  virtual void present_frame(const TextScreen& screen) { (void)screen; }

  // The keys that have arrived. timeout_ms 0 returns at once; a positive
  // value waits at most that long for something; -1 waits until something
  // arrives. Keys from a terminal are decoded (TerminalInput): while a
  // key's bytes are only partly there, a read waits no longer than the
  // short silence that settles them (a lone ESC is then Escape). Keys from
  // a file or pipe are its bytes, one key each.
  virtual InputRead read_input(int timeout_ms) = 0;
  // Part of a key has arrived and the rest may still come.
  virtual bool input_pending() const { return false; }
  // How long the rest of a partly arrived key may take: the device's reader
  // knows its keys' timing (a terminal's lone ESC waits for a sequence).
  virtual int pending_key_wait_ms() const { return 0; }
  // The rest did not come: what was pending is settled into keys now.
  virtual void settle_input(std::deque<Text>& keys) { (void)keys; }

  // Keys come from a terminal (decode its sequences) rather than from a file
  // or pipe (every byte is a key).
  virtual bool input_is_terminal() const = 0;
  virtual bool output_is_terminal() const = 0;

  // Standard output when it is not the console: the stop lines as bytes.
  virtual void write_standard_output(std::string_view bytes) = 0;

  // The terminal's bell.
  virtual void bell() = 0;

  // Waits that long before the program goes on (the pause before the "Hit
  // any key" wait). A device whose thread must not block (the web page's)
  // waits its own way.
  virtual void pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

  // A square wave of the frequency for that long. Returns at once; a tone
  // asked for while another sounds follows it, never over it, and is
  // dropped when most_waiting_tones wait already.
  virtual void sound_tone(int frequency, double seconds) = 0;

  // Give the terminal back as it was found: settings, cursor, colours.
  virtual void restore() = 0;

  // The screen cannot be seen: the terminal is too small and shows a notice
  // instead. Keys typed meanwhile wait until it can (Console).
  virtual bool screen_hidden() const { return false; }
};

}  // namespace tally
