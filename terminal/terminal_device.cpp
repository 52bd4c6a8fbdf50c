#include "terminal/terminal_device.h"

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "terminal/codeset_keys.h"
#include "terminal/cursor_shape.h"
#include "terminal/terminal_look.h"
#include "vt/escape_sequences.h"
#include "console/frame_time.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminfo_keys.h"
#include "console/text_screen.h"

namespace tally {

namespace {

void write_all(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd wait_for{fd, POLLOUT, 0};
        ::poll(&wait_for, 1, 100);
        continue;
      }
      return;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Descriptors 0 to 2 that are closed at start are opened on /dev/null, so
// that no pipe or terminal opened later takes their place: a closed
// standard input then reads as empty, and a closed standard output cannot
// become the terminal behind the presenter's back.
void open_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null_fd = ::open("/dev/null", O_RDWR);
    // The lowest free descriptor, so this one; anything else is not ours to keep.
    if (null_fd >= 0 && null_fd != fd) ::close(null_fd);
  }
}

}  // namespace

TerminalDevice::TerminalDevice(TerminalStart start, TerminalProfile profile)
    : profile_(std::move(profile)),
      presenter_(terminal_look(profile_)) {
  open_closed_standard_descriptors();
  if (::isatty(STDIN_FILENO) == 1) input_ = InputSource::terminal;
  if (::isatty(STDOUT_FILENO) == 1) {
    screen_ = ScreenSink::standard_output;
    screen_fd_ = STDOUT_FILENO;
  } else {
    screen_fd_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (screen_fd_ >= 0) screen_ = ScreenSink::controlling_terminal;
  }
  // A terminal that cannot place the cursor (TERM=dumb) is no screen: the
  // programs refuse it before they start, and nothing reaches it here either.
  if (!profile_.terminfo.cursor_addressing && screen_fd_ >= 0) {
    if (screen_ == ScreenSink::controlling_terminal) ::close(screen_fd_);
    screen_fd_ = -1;
    screen_ = ScreenSink::none;
  }

  const bool keys_from_terminal = input_ == InputSource::terminal;
  // The special keys as the entry says this terminal sends them, before the
  // key table's forms.
  keys_.learn_keys(learnt_keys(profile_.terminfo.keys));
  // Typed in the locale's codeset where it is a single-byte one.
  if (const auto characters = single_byte_characters(profile_.codeset))
    keys_.read_single_byte_codeset(*characters);
  terminal_settings::set_terminals(keys_from_terminal ? STDIN_FILENO : -1,
                                   keys_from_terminal ? STDIN_FILENO : screen_fd_, screen_fd_);
  // Keypad-transmit mode, where the entry has it, while the terminal is
  // ours: the editing keys then send the forms the entry lists.
  if (keys_from_terminal && screen_fd_ >= 0)
    terminal_settings::keypad_transmit(profile_.terminfo.keypad_transmit_on,
                                       profile_.terminfo.keypad_transmit_off);
  // A signal may cut a frame short inside the line-drawing set.
  if (screen_fd_ >= 0 && presenter_.look().glyphs.uses_line_drawing())
    terminal_settings::end_line_drawing_with(presenter_.look().glyphs.line_drawing_off());
  queries_.attach(keys_from_terminal ? &keys_ : nullptr, screen_fd_,
                  screen_ == ScreenSink::controlling_terminal,
                  [this](std::string_view bytes) { send(bytes); });
  if (start == TerminalStart::take_now) take_terminal();
  terminal_signals::install();
  // A program that takes the terminal at once draws its text screen, whose
  // line editor shows its own cursor: the user's shape is asked for, to be
  // given back at the end, without a wait.
  if (start == TerminalStart::take_now) cursor_shape_.ask(queries_);

  if (screen_fd_ >= 0 && ::isatty(STDERR_FILENO) == 1) quiet_standard_error_.emplace();

  // Until the terminal says what the user's shape is, it is taken to be the
  // terminal's own default.
  presenter_.set_cursor_shape_at_start(cursor_shape_default(profile_));

  size_ = query_size();
  presenter_.invalidate();
  tone_ = std::make_unique<TonePlayer>([this] { bell(); });
}

TerminalDevice::~TerminalDevice() {
  restore();
  tone_.reset();
  if (screen_ == ScreenSink::controlling_terminal) ::close(screen_fd_);
}

void TerminalDevice::take_terminal() {
  if (running()) terminal_settings::claim(TerminalClaim::always);
}

void TerminalDevice::take_terminal_in_foreground() {
  if (running()) terminal_settings::claim(TerminalClaim::in_foreground);
}

void TerminalDevice::ignore_character_device_input() {
  struct stat input {};
  if (input_ == InputSource::pipe_or_file && ::fstat(STDIN_FILENO, &input) == 0 &&
      S_ISCHR(input.st_mode))
    input_ = InputSource::ignored;
}

void TerminalDevice::end_signals_as(ScreenAtEnd at_end) {
  terminal_settings::end_screen_as(at_end);
}

void TerminalDevice::show_own_picture(ScreenAtEnd at_end, std::string_view picture_removal) {
  drawing_ = Drawing::own_picture;
  at_end_ = at_end;
  picture_removal_ = picture_removal;
  terminal_settings::remove_picture_at_end(picture_removal);
  end_signals_as(at_end);
}

void TerminalDevice::send_raw(std::string_view bytes) {
  if (terminal_settings::taken() && running()) send(bytes);
}

TerminalGeometry TerminalDevice::geometry() const {
  winsize window{};
  if (screen_fd_ < 0 || ::ioctl(screen_fd_, TIOCGWINSZ, &window) != 0) return {};
  return {window.ws_row, window.ws_col, window.ws_xpixel, window.ws_ypixel};
}

TerminalAnswers TerminalDevice::query(std::string_view requests) {
  if (!running()) return {};
  return queries_.ask(requests, keys_read_early_);
}

TerminalSize TerminalDevice::query_size() const {
  const TerminalGeometry now = geometry();
  if (now.rows > 0 && now.columns > 0) return {now.rows, now.columns};
  return {};
}

void TerminalDevice::send(std::string_view bytes) {
  if (screen_fd_ < 0 || bytes.empty()) return;
  write_all(screen_fd_, bytes.data(), bytes.size());
}

void TerminalDevice::handle_signal_events() {
  // A resize and a return from suspension alike: the size may be new and
  // what the terminal shows is not known.
  if (!terminal_signals::take_screen_change()) return;
  size_ = query_size();
  presenter_.invalidate();
  ++terminal_revision_;
}

void TerminalDevice::present(const TextScreen& screen) {
  last_screen_ = &screen;
  if (screen_fd_ < 0 || !running()) return;
  handle_signal_events();
  if (!terminal_settings::taken() || drawing_ == Drawing::own_picture) return;
  send(presenter_.render(screen, size_));
  cursor_shape_.follow(queries_.answers(), presenter_);
}

void TerminalDevice::present_frame(const TextScreen& screen) {
  // Paced only where someone watches: keys from the terminal, the screen on
  // it, and the screen shown (not the notice of a too small terminal).
  if (!input_is_terminal() || !output_is_terminal() || !running()) return;
  // One display refresh: the previous frame has been up that long.
  std::this_thread::sleep_until(next_frame_);
  // A frame the terminal has not yet taken (a slow line) is not queued
  // behind: this one is left out, and the next frame (or the next present)
  // sends the difference from what went out, so the terminal is at most
  // the frame on its way behind.
  if (earlier_output_queued()) {
    next_frame_ = std::chrono::steady_clock::now() + display_refresh_interval;
    return;
  }
  present(screen);
  if (presenter_.notice_shown()) return;
  ask_when_frame_taken();
  next_frame_ = std::chrono::steady_clock::now() + display_refresh_interval;
}

void TerminalDevice::ask_when_frame_taken() {
  // Only a terminal known to answer (its DA1 answer has come) with no other
  // answer due: the next DA1 answer is then this request's.
  if (frame_answer_due_ || drawing_ != Drawing::text_screen || !terminal_settings::taken() ||
      keys_.answers_due() || !keys_.answers().device_attributes_seen)
    return;
  queries_.device_attributes_requested();
  send(esc::DA1_request);
  frame_answer_due_ = true;
}

bool TerminalDevice::earlier_output_queued() {
  // The answers that came meanwhile: to the queries at the start (which
  // tell that the terminal answers) and to the request after a frame.
  if (frame_answer_due_ || keys_.answers_due()) read_arrived_input();
  // Terminals answer in order: the answer to the request sent after the
  // last frame means that frame has been taken.
  if (frame_answer_due_) {
    if (!keys_.answers().device_attributes_seen) return true;
    frame_answer_due_ = false;
  }
  // A serial line's own queue, and a write that would block.
  int queued = 0;
  if (::ioctl(screen_fd_, TIOCOUTQ, &queued) == 0 && queued > 0) return true;
  pollfd writable{screen_fd_, POLLOUT, 0};
  return ::poll(&writable, 1, 0) == 0;
}

void TerminalDevice::take_keys_typed_while_suspending() {
  const std::string typed = terminal_settings::take_keys_typed_meanwhile();
  if (!typed.empty() && input_ == InputSource::terminal) keys_.feed(typed, keys_read_early_);
}

void TerminalDevice::read_arrived_input() {
  take_keys_typed_while_suspending();
  if (input_ != InputSource::terminal || !terminal_settings::taken()) return;
  pollfd readable{STDIN_FILENO, POLLIN, 0};
  if (::poll(&readable, 1, 0) != 1 || (readable.revents & POLLIN) == 0) return;
  const ssize_t count = ::read(STDIN_FILENO, read_buffer_.data(), read_buffer_.size());
  // Keys typed meanwhile wait for read_input, in order.
  if (count > 0) {
    keys_.feed(std::string_view(read_buffer_.data(), static_cast<std::size_t>(count)), keys_read_early_);
    queries_.keys_were_read();
  }
}

bool TerminalDevice::screen_hidden() const {
  return screen_fd_ >= 0 && running() && presenter_.notice_shown();
}

bool TerminalDevice::repaint_after_signal() {
  const bool was_hidden = screen_hidden();
  if (last_screen_ != nullptr) present(*last_screen_);
  return was_hidden && !screen_hidden();
}

InputRead TerminalDevice::read_input(int timeout_ms) {
  take_keys_typed_while_suspending();
  if (!keys_read_early_.empty()) {
    InputRead early;
    early.keys = std::move(keys_read_early_);
    keys_read_early_.clear();
    return early;
  }
  if (input_ != InputSource::terminal) {
    InputRead read;
    const BytesRead raw = read_bytes(timeout_ms);
    read.ended = raw.ended;
    for (const char byte : raw.bytes) read.keys.push_back(Text(1, byte));
    return read;
  }
  InputRead read =
      read_terminal_keys(keys_, timeout_ms, [this](int wait_ms) { return read_bytes(wait_ms); });
  queries_.keys_were_read();
  return read;
}

bool TerminalDevice::input_pending() const {
  return input_ == InputSource::terminal && keys_.pending();
}

void TerminalDevice::settle_input(std::deque<Text>& keys) { keys_.settle(keys); }

BytesRead TerminalDevice::read_bytes(int timeout_ms) {
  BytesRead result;
  // Keys that are not ours to read (the terminal while we are in the
  // background, a character device that gives none): wait on the wake pipe
  // alone, so that time-outs and repaints still work.
  const bool read_keys = input_ == InputSource::pipe_or_file ||
                         (input_ == InputSource::terminal && terminal_settings::taken());
  const int wake_fd = terminal_signals::wake_fd();
  pollfd watched[2] = {{read_keys ? STDIN_FILENO : -1, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  // Something to read on standard input, or its end.
  constexpr short input_events = POLLIN | POLLHUP | POLLERR | POLLNVAL;
  for (;;) {
    // Keys a suspend read while waiting for answers, this wait's first.
    if (input_ == InputSource::terminal) {
      typed_while_suspending_ = terminal_settings::take_keys_typed_meanwhile();
      if (!typed_while_suspending_.empty()) {
        result.bytes = typed_while_suspending_;
        return result;
      }
    }
    const int ready = ::poll(watched, wake_fd >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) {
        bool shown_again = false;
        if (terminal_signals::screen_change_pending()) shown_again = repaint_after_signal();
        // A wait goes on through a repaint, unless the screen came back
        // into view: then keys held back meanwhile may act.
        if (timeout_ms < 0 && !shown_again) continue;
        return result;
      }
      result.ended = !input_is_terminal();
      return result;
    }
    if (ready == 0) return result;
    if (watched[1].revents & POLLIN) {
      terminal_signals::drain_wake();
      // A resize or a return from suspension while waiting: repaint now.
      const bool shown_again = repaint_after_signal();
      if (!(watched[0].revents & input_events)) {
        if (timeout_ms < 0 && !shown_again) continue;
        return result;
      }
    }
    if (watched[0].revents & input_events) {
      const ssize_t count = ::read(STDIN_FILENO, read_buffer_.data(), read_buffer_.size());
      if (count > 0) {
        result.bytes = std::string_view(read_buffer_.data(), static_cast<std::size_t>(count));
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of the file or pipe; on a terminal, a hang-up.
        result.ended = true;
      }
      return result;
    }
    return result;
  }
}

void TerminalDevice::write_standard_output(std::string_view bytes) {
  // A pipe whose reader has gone (tm4 | true) must not end the program by
  // SIGPIPE: the line is lost, the stop ends with its own status. SIGPIPE is
  // held back during the write and the one the write raised taken away.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  write_all(STDOUT_FILENO, bytes.data(), bytes.size());
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&previous, SIGPIPE) == 0) {
    const timespec no_wait{0, 0};
    ::sigtimedwait(&pipe_signal, nullptr, &no_wait);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void TerminalDevice::bell() { send(esc::BEL); }

void TerminalDevice::sound_tone(int frequency, double seconds) { tone_->play(frequency, seconds); }

void TerminalDevice::restore() {
  if (!running()) return;
  // A resize not yet seen: the last frame goes out for the size it is now.
  if (screen_fd_ >= 0) handle_signal_events();
  life_ = Life::restored;
  // Answers still on their way are read before the settings go back, so
  // that none is echoed or left for the shell.
  queries_.drop_answers_still_due();
  cursor_shape_.follow(queries_.answers(), presenter_);
  // First, so that a resume signal arriving now cannot take the terminal again.
  terminal_settings::claim(TerminalClaim::none);
  if (terminal_settings::taken() && screen_fd_ >= 0) {
    send(picture_removal_);
    if (at_end_ != ScreenAtEnd::as_drawn)
      send(screen_restore_text(at_end_));
    else
      send(presenter_.restore_sequence(last_screen_, size_));
    send(terminal_settings::keypad_transmit_off());
  }
  terminal_settings::give_back_at_end();
  queries_.close();
  terminal_signals::uninstall();
  quiet_standard_error_.reset();
}

}  // namespace tally
