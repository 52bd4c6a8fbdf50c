/*
 * Sends query batches to the terminal and collects what comes back, either from the key reader or
 * from a second descriptor opened on the screen's terminal. Both routes go through sending(),
 * which records the reader and descriptor in asked_ and asked_fd_; the later reading, checking and
 * dropping of answers works on that pair. terminal_settings is told when answers become due and
 * when they are in, so attach() must come first and the terminal must be taken before anything is
 * asked.
 */
#include "terminal/query_channel.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include "terminal/answer_reading.h"
#include "terminal/terminal_settings.h"

namespace tally {

namespace {

// The terminal's bytes into its reader, one at a time, until the DA1 answer
// that closes the batch.
class IntoTheReader final : public AwaitedBytes {
 public:
  IntoTheReader(TerminalInput& input, std::deque<Text>* keys) : input_(input), keys_(keys) {}
  bool take(char byte) override {
    input_.feed(std::string_view(&byte, 1), keys());
    // Without a key queue from the caller, decoded keys land in dropped_, emptied after each byte
    // so that it cannot grow.
    dropped_.clear();
    return input_.answers().device_attributes_seen;
  }
  // A key begun and not ended (a lone ESC, Alt+Shift+P's ESC P) is settled
  // after the same silence as among the keys.
  std::chrono::milliseconds patience() const override {
    return std::chrono::milliseconds(input_.pending() ? escape_silence_ms : -1);
  }
  bool silence() override {
    input_.settle(keys());
    dropped_.clear();
    return input_.answers().device_attributes_seen;
  }

 private:
  std::deque<Text>& keys() { return keys_ != nullptr ? *keys_ : dropped_; }

  TerminalInput& input_;
  std::deque<Text>* keys_;
  std::deque<Text> dropped_;
};

const TerminalAnswers no_answers;

}  // namespace

void QueryChannel::attach(TerminalInput* keys, int screen_fd, bool screen_is_controlling,
                          Send send) {
  keys_ = keys;
  screen_fd_ = screen_fd;
  screen_is_controlling_ = screen_is_controlling;
  send_ = std::move(send);
}

QueryChannel::~QueryChannel() { close(); }

bool QueryChannel::open_lent_terminal() {
  // Once lent, the terminal stays open for later batches until close().
  if (lent_fd_ >= 0) return true;
  const char* name = screen_is_controlling_ ? "/dev/tty" : ::ttyname(screen_fd_);
  // A descriptor of its own, because screen_fd_ may be open for writing only. O_NOCTTY keeps the
  // open from making it our controlling terminal.
  const int fd = name != nullptr ? ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC) : -1;
  if (!terminal_settings::lend(fd)) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  lent_fd_ = fd;
  return true;
}

void QueryChannel::sending(TerminalInput& input, int fd) {
  const Clock::time_point now = Clock::now();
  window_ends_ = now + answer_window;
  // For requests sent at second 0, answers are expected until second 2 and late ones dropped until
  // second 10.
  input.expect_answers(window_ends_, now + answers_due_for);
  asked_ = &input;
  asked_fd_ = fd;
  // From before the first request: a signal at once still waits for them.
  waited_for_until_ = window_ends_;
  terminal_settings::answers_due(waited_for_until_);
}

void QueryChannel::read_answers(Clock::time_point deadline, std::deque<Text>* keys) {
  IntoTheReader reader(*asked_, keys);
  read_until_done(asked_fd_, deadline, reader);
}

bool QueryChannel::answers_due() const {
  // Holds only if the requests end with DA1, whose answer then comes last.
  return asked_ != nullptr && !asked_->answers().device_attributes_seen;
}

void QueryChannel::note_answers_in() {
  if (asked_ != nullptr && !answers_due()) terminal_settings::answers_in();
}

TerminalAnswers QueryChannel::ask(std::string_view requests, std::deque<Text>& keys_typed) {
  if (screen_fd_ < 0 || !terminal_settings::taken()) return {};
  if (keys_ != nullptr) {
    sending(*keys_, STDIN_FILENO);
    send_(requests);
    read_answers(window_ends_, &keys_typed);
  } else {
    if (!open_lent_terminal()) return {};
    terminal_settings::set_lent(terminal_settings::LentSettings::raw);
    sending(lent_input_, lent_fd_);
    send_(requests);
    read_answers(window_ends_, nullptr);
    terminal_settings::set_lent(terminal_settings::LentSettings::without_echo);
  }
  // The wait is over: what comes later is keys, an answer still due dropped.
  asked_->stop_expecting_answers();
  note_answers_in();
  return asked_->answers();
}

bool QueryChannel::ask_without_waiting(std::string_view requests) {
  if (keys_ == nullptr || screen_fd_ < 0 || !terminal_settings::taken()) return false;
  sending(*keys_, STDIN_FILENO);
  send_(requests);
  return true;
}

void QueryChannel::device_attributes_requested() {
  if (keys_ == nullptr) return;
  keys_->device_attributes_requested();
  asked_ = keys_;
  asked_fd_ = STDIN_FILENO;
  // window_ends_ stays as it was, since no new batch is opened here; only the wait at the end is
  // extended.
  waited_for_until_ = Clock::now() + answer_window;
  terminal_settings::answers_due(waited_for_until_);
}

const TerminalAnswers& QueryChannel::answers() const {
  return asked_ != nullptr ? asked_->answers() : no_answers;
}

void QueryChannel::keys_were_read() {
  // After a batch on the lent terminal, bytes from the key terminal say nothing about its answers.
  if (asked_ == keys_) note_answers_in();
}

void QueryChannel::drop_answers_still_due() {
  if (answers_due() && terminal_settings::taken()) {
    if (asked_fd_ == lent_fd_) terminal_settings::set_lent(terminal_settings::LentSettings::raw);
    // With a window ending at second 2, a stop at 0.5 reads until 2 at most, and a stop at 1.9
    // until 2.1.
    read_answers(std::max(waited_for_until_, Clock::now() + shortest_wait_at_end), nullptr);
  }
  terminal_settings::answers_in();
}

void QueryChannel::close() {
  if (lent_fd_ < 0) return;
  ::close(lent_fd_);
  // Makes a second close(), such as the destructor's, do nothing.
  lent_fd_ = -1;
}

}  // namespace tally
