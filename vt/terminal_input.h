// The one reader of the terminal's bytes: the parser cuts them into tokens
// (input_parser.h), and each token is either an answer to a query, while
// one is expected (terminal_answers.h), or keys (key_decoder.h). Answers
// are taken only inside a query's answer window; after it, an answer still
// due that comes late is dropped whole, and once nothing is due whatever
// the terminal sends is keys as the key table reads them.
#pragma once

#include <chrono>
#include <deque>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "console/console_device.h"
#include "vt/input_parser.h"
#include "vt/key_decoder.h"
#include "vt/terminal_answers.h"

namespace tally {

// How long the reader waits, after a lone ESC, for the rest of a sequence
// before it counts as the Escape key; a cut-off sequence or string is
// settled after the same silence. The reader's timing, not a key's meaning:
// devices that read a terminal's bytes answer pending_key_wait_ms with it.
inline constexpr int escape_silence_ms = 40;

class TerminalInput {
 public:
  // Decodes what arrived: keys are appended to keys, answers noted. A key
  // or answer cut off at the end is kept until more arrive, so one split
  // across reads comes out as one read in one piece would.
  void feed(std::string_view bytes, std::deque<Text>& keys);
  // True while a key or answer has begun and not ended.
  bool pending() const { return parser_.pending(); }
  // When bytes last arrived: the silence that settles what is pending is
  // counted from there.
  std::chrono::steady_clock::time_point last_bytes_at() const { return last_bytes_at_; }
  // After a short silence: a lone ESC becomes Escape, a cut-off string is
  // released (ESC and its first byte alone as the key they are), anything
  // else left incomplete is dropped.
  void settle(std::deque<Text>& keys);

  // The terminal's own key sequences, matched before the key table.
  void learn_keys(LearntKeys keys) { learnt_keys_ = std::move(keys); }
  // The terminal types in this single-byte codeset rather than UTF-8.
  void read_single_byte_codeset(const SingleByteCharacters& characters) {
    parser_.read_single_byte_codeset(characters);
  }

  using Clock = std::chrono::steady_clock;
  // The queries have gone out: their answers are taken out of the input
  // from now until the DA1 answer that closes them, or until window_ends
  // or stop_expecting_answers closes the window. After the window, answers
  // are still due until the DA1 answer comes or due_ends has passed: one
  // that comes meanwhile, complete (a DECRQSS report, an APC string, a CSI
  // report, the DA1 answer itself), is dropped, neither taken nor keys.
  void expect_answers(Clock::time_point window_ends = Clock::time_point::max(),
                      Clock::time_point due_ends = Clock::time_point::max());
  void stop_expecting_answers();
  // A DA1 request has gone out on its own, outside any query's window (to
  // learn when the terminal has taken everything sent before it): until its
  // answer comes, a DA1 answer is due. The answer is no key; it is dropped.
  void device_attributes_requested() { answers_.device_attributes_seen = false; }
  // The window is open: answers are taken.
  bool answers_expected() const { return phase(Clock::now()) == Phase::window; }
  // Answers are on their way: in the window, or late until the DA1 answer.
  bool answers_due() const { return phase(Clock::now()) != Phase::keys; }
  const TerminalAnswers& answers() const { return answers_; }

 private:
  // Keys only; answers taken (the window); or answers late but still due.
  enum class Phase { keys, window, late };

  // What the phase is at `now`, its time limits counted in.
  Phase phase(Clock::time_point now) const;
  // The phase brought up to now, before any bytes are read: the one place
  // where the time limits are checked.
  void catch_up();
  void enter(Phase phase);
  void take(const InputToken& token, std::deque<Text>& keys);

  InputParser parser_;
  LearntKeys learnt_keys_;
  TerminalAnswers answers_;
  Phase phase_ = Phase::keys;
  Clock::time_point window_ends_{};
  Clock::time_point due_ends_{};
  Clock::time_point last_bytes_at_{};
};

struct BytesRead {
  std::string_view bytes;
  bool ended = false;
};

// One read of a terminal's keys, for a device: read_bytes(wait_ms) returns
// what arrived within wait_ms. A lone ESC is only Escape once the rest of a
// sequence has had time to arrive: while part of a key is pending the read
// waits that long at most, and settles it if nothing came.
template <typename ReadBytes>
InputRead read_terminal_keys(TerminalInput& input, int timeout_ms, ReadBytes&& read_bytes) {
  InputRead read;
  // Silent long enough already (the bytes came while nobody was reading
  // keys, during a query): settled before anything newer is read.
  const auto silence = std::chrono::milliseconds(escape_silence_ms);
  if (input.pending() && std::chrono::steady_clock::now() - input.last_bytes_at() >= silence)
    input.settle(read.keys);
  const bool was_pending = input.pending();
  int wait = timeout_ms;
  if (was_pending && (wait < 0 || wait > escape_silence_ms)) wait = escape_silence_ms;
  const BytesRead raw = read_bytes(wait);
  read.ended = raw.ended;
  input.feed(raw.bytes, read.keys);
  const bool silent = was_pending && raw.bytes.empty() && wait != 0;
  if (input.pending() && (silent || raw.ended)) input.settle(read.keys);
  return read;
}

}  // namespace tally
