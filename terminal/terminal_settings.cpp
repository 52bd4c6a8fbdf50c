#include "terminal/terminal_settings.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "terminal/answer_reading.h"
#include "vt/escape_sequences.h"
#include "vt/terminal_answers.h"

namespace tally {

namespace {

// Whether the terminal is the program's at this moment. Given back while
// the program is suspended or in the background.
enum class Hold : sig_atomic_t { given_back, taken };
// Whether the settings to give back have been recorded.
enum class Record : sig_atomic_t { none, recorded };

// Every field is read by the signal handlers: plain values of
// sig_atomic_t's width, written by the program only between handlers or
// in an order a handler arriving in between can live with.
struct SettingsState {
  int key_fd = -1;
  int job_control_fd = -1;
  int screen_fd = -1;
  volatile sig_atomic_t claim = static_cast<sig_atomic_t>(TerminalClaim::none);
  volatile sig_atomic_t hold = static_cast<sig_atomic_t>(Hold::given_back);
  volatile sig_atomic_t record = static_cast<sig_atomic_t>(Record::none);
  volatile sig_atomic_t at_end = static_cast<sig_atomic_t>(ScreenAtEnd::as_drawn);
  // The length is set before the pointer: a handler that sees the pointer
  // sees both.
  const char* volatile picture_removal = nullptr;
  volatile std::size_t picture_removal_length = 0;
  // Short texts the handlers send, kept here rather than pointed to; a
  // length of 0 while one is rewritten.
  struct Text {
    char bytes[32] = {};
    volatile sig_atomic_t length = 0;
  };
  Text keypad_on;
  Text keypad_off;
  Text line_drawing_off;
  Text cursor_shape_back;
  // Answers on their way, and until when they are waited for at most (the
  // steady clock's count). The time is written while the flag is clear.
  volatile sig_atomic_t answers_due = 0;
  volatile std::chrono::steady_clock::rep answers_due_until = 0;
  // The key terminal is one lent for the answers (keys from a pipe).
  volatile sig_atomic_t lent = 0;
  termios original{};
  termios raw{};
};
SettingsState state;

TerminalClaim current_claim() { return static_cast<TerminalClaim>(state.claim); }
bool is_taken() { return static_cast<Hold>(state.hold) == Hold::taken; }
bool is_recorded() { return static_cast<Record>(state.record) == Record::recorded; }
void set_hold(Hold hold) { state.hold = static_cast<sig_atomic_t>(hold); }
void set_record(Record record) { state.record = static_cast<sig_atomic_t>(record); }

// Colours, line wrap, cursor shape and visibility back to normal, and the
// cursor below the 25 rows, for a stop by signal: the normal restore's
// parts, joined before any signal can need them.
constexpr std::string_view below_the_screen =
    esc::Joined<esc::modes_to_defaults, esc::DECTCEM_show, esc::CUP_row_25, esc::CRLF>::text;
// After a picture of the program's own: the terminal blank, cursor top-left.
constexpr std::string_view blank_screen =
    esc::Joined<esc::modes_to_defaults, esc::ED_all, esc::CUP_home, esc::DECTCEM_show>::text;

// A terminal that is not our controlling one has no foreground to lose.
bool in_foreground() {
  if (state.job_control_fd < 0) return true;
  const pid_t foreground = ::tcgetpgrp(state.job_control_fd);
  return foreground < 0 || foreground == ::getpgrp();
}

// Signal-time writes: the terminal may be full (nobody reads it, or the
// program itself was blocked writing to it), and a handler that blocks
// there keeps the process alive past its signal. So the write does not
// wait: on a full terminal the frame still queued for it is thrown away to
// make room for the restore, and after a few short tries it gives up.
void write_without_blocking(int fd, const char* data, std::size_t length) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool flushed = false;
  for (int tries = 0; length > 0 && tries < 4;) {
    const ssize_t written = ::write(fd, data, length);
    if (written > 0) {
      data += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) break;
    if (!flushed) {
      ::tcflush(fd, TCOFLUSH);
      flushed = true;
      continue;
    }
    pollfd wait_for{fd, POLLOUT, 0};
    ::poll(&wait_for, 1, 25);
    ++tries;
  }
  ::fcntl(fd, F_SETFL, flags);
}

void keep(SettingsState::Text& text, std::string_view bytes) {
  text.length = 0;
  if (bytes.size() > sizeof text.bytes) return;
  for (std::size_t at = 0; at < bytes.size(); ++at) text.bytes[at] = bytes[at];
  text.length = static_cast<sig_atomic_t>(bytes.size());
}

void send_kept(const SettingsState::Text& text) {
  if (state.screen_fd >= 0 && text.length > 0)
    write_without_blocking(state.screen_fd, text.bytes, static_cast<std::size_t>(text.length));
}

// Keys typed while a way out by signal read the answers still due: kept
// for the program, which takes them first when it goes on after a suspend
// (a way out that ends it leaves them). Written by the handler alone, read
// by the program with the job-control signals blocked.
struct KeptKeys {
  char bytes[256] = {};
  volatile sig_atomic_t length = 0;
};
KeptKeys kept_keys;

void keep_key_byte(char byte) {
  // A lent terminal's keys are not the program's: they come from a pipe.
  if (state.lent != 0) return;
  const sig_atomic_t length = kept_keys.length;
  if (length < static_cast<sig_atomic_t>(sizeof kept_keys.bytes)) {
    kept_keys.bytes[length] = byte;
    kept_keys.length = length + 1;
  }
}

// The bytes up to the end of the DA1 answer: the answers among them
// dropped (strings such as DECRQSS's and kitty's, CSI reports marked ? or >
// such as DA1 itself, window sizes ending in t), everything else kept as
// keys typed meanwhile. Async-signal-safe: no allocation.
class UpToDeviceAttributes final : public AwaitedBytes {
 public:
  bool take(char byte) override {
    const bool done = end_.take(byte);
    scan(byte);
    return done;
  }
  // The wait is over: a sequence cut off there is keys (the program's
  // reader settles it), a string cut off is dropped.
  void finish() {
    if (in_ == In::escape || in_ == In::csi) keep_sequence();
    in_ = In::ground;
  }

 private:
  enum class In { ground, escape, csi, string, string_escape };
  static constexpr char escape = '\x1b';

  void scan(char byte) {
    switch (in_) {
      case In::ground:
        if (byte == escape) {
          length_ = 0;
          push(byte);
          in_ = In::escape;
        } else {
          keep_key_byte(byte);
        }
        return;
      case In::escape:
        push(byte);
        if (byte == '[') {
          in_ = In::csi;
        } else if (byte == 'P' || byte == '_' || byte == ']') {
          string_start_ = byte;
          in_ = In::string;
        } else {
          keep_sequence();
        }
        return;
      case In::csi:
        push(byte);
        if (byte >= 0x40 && byte <= 0x7E) {
          const char marker = length_ > 2 ? sequence_[2] : 0;
          if (marker != '?' && marker != '>' && byte != 't') keep_sequence();
          in_ = In::ground;
        } else if (length_ == sizeof sequence_) {
          keep_sequence();  // no report is this long
        }
        return;
      case In::string:
        if (byte == escape) in_ = In::string_escape;
        else if (byte == '\a' && string_start_ == ']') in_ = In::ground;
        return;
      case In::string_escape:
        if (byte == '\\') in_ = In::ground;
        else if (byte != escape) in_ = In::string;
        return;
    }
  }
  void push(char byte) {
    if (length_ < sizeof sequence_) sequence_[length_++] = byte;
  }
  void keep_sequence() {
    for (std::size_t at = 0; at < length_; ++at) keep_key_byte(sequence_[at]);
    length_ = 0;
    in_ = In::ground;
  }

  DeviceAttributesEnd end_;
  In in_ = In::ground;
  char sequence_[32] = {};
  std::size_t length_ = 0;
  char string_start_ = 0;
};

// At least this long is waited, from the signal, for answers still due.
constexpr auto shortest_wait_for_answers = std::chrono::milliseconds(200);

// The answers still due read and dropped, the terminal raw meanwhile (a lent
// terminal is not), so that none is echoed by the settings given back or
// left for the shell; what follows the DA1 answer stays for the shell.
void drop_answers_still_due_now() {
  if (state.answers_due == 0 || state.key_fd < 0) return;
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::time_point(Clock::duration(state.answers_due_until));
  const auto at_least = Clock::now() + shortest_wait_for_answers;
  if (state.lent != 0) {
    const termios raw = raw_settings(state.original);
    ::tcsetattr(state.key_fd, TCSANOW, &raw);
  }
  UpToDeviceAttributes dropped;
  read_until_done(state.key_fd, until > at_least ? until : at_least, dropped);
  dropped.finish();
  state.answers_due = 0;
}

}  // namespace

std::string_view screen_restore_text(ScreenAtEnd at_end) {
  switch (at_end) {
    case ScreenAtEnd::as_drawn: return below_the_screen;
    case ScreenAtEnd::blank: return blank_screen;
  }
  return below_the_screen;
}

termios raw_settings(termios settings) {
  settings.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP |
                                             IXON | IXOFF);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag |= CS8;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

namespace terminal_settings {

sigset_t job_control_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);
  return signals;
}

void set_terminals(int key_fd, int job_control_fd, int screen_fd) {
  state.key_fd = key_fd;
  state.job_control_fd = job_control_fd;
  state.screen_fd = screen_fd;
}

void claim(TerminalClaim claim) {
  state.claim = static_cast<sig_atomic_t>(claim);
  take_if_claimed();
}

// The settings are recorded at the moment of taking: a program that starts
// in the background must not keep the shell's own settings of that time.
void take_if_claimed() {
  const TerminalClaim claim = current_claim();
  if (claim == TerminalClaim::none) return;
  if (claim == TerminalClaim::in_foreground && !in_foreground()) {
    // Sent to the background: hands off until we are back in front.
    set_hold(Hold::given_back);
    return;
  }
  if (state.key_fd >= 0) {
    termios settings{};
    if (::tcgetattr(state.key_fd, &settings) == 0) {
      if (!is_recorded()) {
        state.original = settings;
        state.raw = raw_settings(settings);
        set_record(Record::recorded);
      }
      ::tcsetattr(state.key_fd, TCSANOW, &state.raw);
    }
  }
  set_hold(Hold::taken);
  send_kept(state.keypad_on);
}

bool taken() { return is_taken(); }

void end_screen_as(ScreenAtEnd at_end) { state.at_end = static_cast<sig_atomic_t>(at_end); }

void remove_picture_at_end(std::string_view removal) {
  state.picture_removal_length = removal.size();
  state.picture_removal = removal.empty() ? nullptr : removal.data();
}

void keypad_transmit(std::string_view on, std::string_view off) {
  keep(state.keypad_on, on);
  keep(state.keypad_off, off);
}

std::string_view keypad_transmit_off() {
  return {state.keypad_off.bytes, static_cast<std::size_t>(state.keypad_off.length)};
}

void end_line_drawing_with(std::string_view off) { keep(state.line_drawing_off, off); }

void give_cursor_shape_back(std::string_view decscusr) { keep(state.cursor_shape_back, decscusr); }

void answers_due(std::chrono::steady_clock::time_point until) {
  state.answers_due = 0;
  state.answers_due_until = until.time_since_epoch().count();
  state.answers_due = 1;
}

void answers_in() { state.answers_due = 0; }

std::string take_keys_typed_meanwhile() {
  const sigset_t job_control = job_control_signals();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &job_control, &previous);
  std::string keys(kept_keys.bytes, static_cast<std::size_t>(kept_keys.length));
  kept_keys.length = 0;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return keys;
}

void give_back_now() {
  if (!is_taken()) return;
  const int saved_errno = errno;
  // Still taken meanwhile: a second signal arriving during the wait gives
  // the terminal back in full itself.
  drop_answers_still_due_now();
  set_hold(Hold::given_back);
  if (is_recorded()) ::tcsetattr(state.key_fd, TCSANOW, &state.original);
  if (state.screen_fd >= 0) {
    // Before anything else is drawn: text in the set would come out as lines.
    send_kept(state.line_drawing_off);
    const char* const removal = state.picture_removal;
    if (removal != nullptr)
      write_without_blocking(state.screen_fd, removal, state.picture_removal_length);
    const std::string_view restore = screen_restore_text(static_cast<ScreenAtEnd>(state.at_end));
    write_without_blocking(state.screen_fd, restore.data(), restore.size());
    send_kept(state.keypad_off);
    send_kept(state.cursor_shape_back);
  }
  errno = saved_errno;
}

void give_back_at_end() {
  // The terminal stays ours until its settings are back: a signal that ends
  // the program while the last frame is still being written (a terminal
  // slow to take it) then still gives them back.
  if (is_taken() && is_recorded()) ::tcsetattr(state.key_fd, TCSADRAIN, &state.original);
  set_record(Record::none);
  set_hold(Hold::given_back);
  state.screen_fd = -1;
}

bool lend(int fd) {
  termios settings{};
  if (fd < 0 || ::tcgetattr(fd, &settings) != 0) return false;
  state.original = settings;
  state.raw = settings;
  state.key_fd = fd;
  state.lent = 1;
  set_record(Record::recorded);
  return true;
}

void set_lent(LentSettings settings) {
  termios wanted = state.original;
  if (settings == LentSettings::raw) {
    wanted = raw_settings(wanted);
  } else {
    wanted.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  }
  // A resume in the middle must not see half of the new settings.
  const sigset_t job_control = job_control_signals();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &job_control, &previous);
  state.raw = wanted;
  if (is_taken()) ::tcsetattr(state.key_fd, TCSANOW, &state.raw);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace terminal_settings

}  // namespace tally
