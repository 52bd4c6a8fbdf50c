// Where the program's queries to the terminal are answered: on the key
// terminal, among the keys, when keys come from the terminal; else on the
// screen's terminal, lent to the program for the answers alone (no echo, no
// line editing while they are read; no echo until the end, so that a late
// one is never shown over the picture). One way of asking for both: the
// requests go out ended by the DA1 request, and the answers are taken until
// the DA1 answer closes the batch, or until a time long enough for a far
// link; those that come later are dropped, never keys; at the end, those
// still due are read and dropped before the terminal is given back.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string_view>

#include "base/text.h"
#include "vt/terminal_answers.h"
#include "vt/terminal_input.h"

namespace tally {

class QueryChannel {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a batch's answers are taken at most, waited for or not: long
  // enough for a link with a round trip of a second or two.
  static constexpr auto answer_window = std::chrono::seconds(2);
  // After the window, answers still due are dropped (never keys) until the
  // DA1 answer, for this long at most after the requests.
  static constexpr auto answers_due_for = std::chrono::seconds(10);
  // At the end, answers still due are waited for until the window's end (or
  // as long after a DA1 request sent alone), and at least this long.
  static constexpr auto shortest_wait_at_end = std::chrono::milliseconds(200);

  using Send = std::function<void(std::string_view)>;

  QueryChannel() = default;
  ~QueryChannel();
  QueryChannel(const QueryChannel&) = delete;
  QueryChannel& operator=(const QueryChannel&) = delete;

  // Where to ask, set once before any query: keys, the key terminal's
  // reader when keys come from the terminal, else null; screen_fd, the
  // screen's terminal (-1: none), the controlling terminal when
  // screen_is_controlling; send, the device's one writer to it.
  void attach(TerminalInput* keys, int screen_fd, bool screen_is_controlling, Send send);

  // Sends the requests and waits for the answers until the DA1 answer or the
  // window's end. Keys typed meanwhile on the key terminal are appended to
  // keys_typed; those typed on a lent terminal are not ours and are
  // dropped. Nothing (no answers) where there is no terminal to ask.
  TerminalAnswers ask(std::string_view requests, std::deque<Text>& keys_typed);
  // Sends the requests on the key terminal and returns at once: the answers
  // are taken from among the keys as they are read, in the same window.
  // False (nothing sent) when keys do not come from the terminal.
  bool ask_without_waiting(std::string_view requests);
  // A DA1 request sent on its own on the key terminal, outside any window
  // (after a frame, to learn when the terminal has taken it): its answer is
  // due, never a key, and read and dropped at the end (or by a signal's way
  // out) like any answer still due.
  void device_attributes_requested();
  // The answers taken so far on the terminal last asked.
  const TerminalAnswers& answers() const;
  // After bytes were read from the key terminal: once nothing is due any
  // more (the DA1 answer that closes the last batch is in), a way out by
  // signal need not wait for anything.
  void keys_were_read();
  // At the end, before the settings go back: the answers still due read
  // and dropped (taken while their window is open).
  void drop_answers_still_due();
  // After the settings went back: the lent terminal closed.
  void close();

 private:
  bool open_lent_terminal();
  // The requests are going out on input, read from fd: their window opens.
  void sending(TerminalInput& input, int fd);
  // Reads the answers on the terminal last asked until the DA1 answer that
  // closes the batch or the deadline, keys typed meanwhile appended to keys
  // (or dropped).
  void read_answers(Clock::time_point deadline, std::deque<Text>* keys);
  // Terminals answer in order: once the DA1 answer is in, nothing is due.
  bool answers_due() const;
  void note_answers_in();

  TerminalInput* keys_ = nullptr;
  int screen_fd_ = -1;
  bool screen_is_controlling_ = false;
  Send send_;
  // Keys from elsewhere: the screen's terminal, read for the answers alone.
  int lent_fd_ = -1;
  TerminalInput lent_input_;
  // The input the last requests were answered on, its descriptor, and when
  // their window ends.
  TerminalInput* asked_ = nullptr;
  int asked_fd_ = -1;
  Clock::time_point window_ends_{};
  // How long the answers still due are waited for at the end, at most.
  Clock::time_point waited_for_until_{};
};

}  // namespace tally
