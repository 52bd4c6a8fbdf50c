#include "console/terminal_device.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <chrono>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "console/escape_sequences.h"
#include "console/text_screen.h"

namespace tally {

namespace {

// What the signal handlers need, kept where an async-signal-safe handler
// can reach it: the key terminal, its settings before and during raw mode,
// and the self-pipe that wakes a blocked wait.
struct SignalState {
  int key_fd = -1;
  int screen_fd = -1;
  int job_control_fd = -1;  // the terminal whose foreground we check
  volatile sig_atomic_t have_settings = 0;
  // The terminal is ours: its settings are raw and we draw on it. Cleared
  // while it is given back (suspended, in the background).
  volatile sig_atomic_t taken = 0;
  // Take it only while in its foreground (else the system would stop us).
  volatile sig_atomic_t only_in_foreground = 0;
  volatile sig_atomic_t wanted = 0;  // the program has asked for it
  volatile sig_atomic_t at_end = 0;  // a ScreenAtEnd
  // Sent before the restore: what takes the program's own picture away.
  const char* volatile picture_removal = nullptr;
  volatile std::size_t picture_removal_length = 0;
  termios original{};
  termios raw{};
  int wake_pipe[2] = {-1, -1};
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
};
SignalState signal_state;

// Colours, line wrap, cursor shape and visibility back to normal, and the
// cursor below the 25 rows, for a stop by signal: the normal restore's
// parts, joined before any signal can need them.
constexpr std::string_view emergency_restore =
    esc::Joined<esc::modes_to_defaults, esc::DECSCUSR_default, esc::DECTCEM_show, esc::CUP_row_25,
                esc::CRLF>::text;
// After a picture of the program's own: the terminal blank, cursor top-left.
constexpr std::string_view blank_restore =
    esc::Joined<esc::modes_to_defaults, esc::ED_all, esc::CUP_home, esc::DECTCEM_show>::text;

std::string_view restore_for(int at_end) {
  switch (static_cast<ScreenAtEnd>(at_end)) {
    case ScreenAtEnd::as_drawn: return emergency_restore;
    case ScreenAtEnd::blank: return blank_restore;
  }
  return emergency_restore;
}

// Keys as they are typed: no echo, no line editing, Ctrl+C/Z/\ and
// Ctrl+S/Q as codes rather than signals or flow control, Enter as 13.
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

// A terminal that is not our controlling one has no foreground to lose.
bool in_foreground() {
  if (signal_state.job_control_fd < 0) return true;
  const pid_t foreground = ::tcgetpgrp(signal_state.job_control_fd);
  return foreground < 0 || foreground == ::getpgrp();
}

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

void give_terminal_back_from_signal() {
  if (!signal_state.taken) return;
  const int saved_errno = errno;
  signal_state.taken = 0;
  if (signal_state.have_settings) ::tcsetattr(signal_state.key_fd, TCSANOW, &signal_state.original);
  if (signal_state.screen_fd >= 0) {
    const char* const removal = signal_state.picture_removal;
    if (removal != nullptr)
      write_without_blocking(signal_state.screen_fd, removal, signal_state.picture_removal_length);
    const std::string_view restore = restore_for(signal_state.at_end);
    write_without_blocking(signal_state.screen_fd, restore.data(), restore.size());
  }
  errno = saved_errno;
}

void wake() {
  const int saved_errno = errno;
  if (signal_state.wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(signal_state.wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void on_fatal_signal(int signal_number) {
  give_terminal_back_from_signal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void on_resize(int) {
  signal_state.resized = 1;
  wake();
}

// Also from a signal handler: every call here is async-signal-safe. The
// settings are recorded at the moment of taking: a program that starts in
// the background must not keep the shell's own settings of that time.
// A terminal already ours gets its raw settings again (after a stop we did
// not see, SIGSTOP, the shell may have changed them).
void take_terminal_now() {
  if (!signal_state.wanted) return;
  if (signal_state.only_in_foreground && !in_foreground()) {
    // Sent to the background: hands off until we are back in front.
    signal_state.taken = 0;
    return;
  }
  if (signal_state.key_fd >= 0) {
    termios settings{};
    if (::tcgetattr(signal_state.key_fd, &settings) == 0) {
      if (!signal_state.have_settings) {
        signal_state.original = settings;
        signal_state.raw = raw_settings(settings);
        signal_state.have_settings = 1;
      }
      ::tcsetattr(signal_state.key_fd, TCSANOW, &signal_state.raw);
    }
  }
  signal_state.taken = 1;
}

void take_terminal_from_signal() {
  const int saved_errno = errno;
  take_terminal_now();
  signal_state.resumed = 1;
  wake();
  errno = saved_errno;
}

void on_suspend(int);

// Blocked while either job-control handler runs, so that a resume arriving
// in the middle of a suspension (or the other way round) waits its turn
// instead of undoing half of the other's work.
sigset_t job_control_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);
  return signals;
}

void install_suspend_handler() {
  struct sigaction suspend {};
  suspend.sa_handler = on_suspend;
  suspend.sa_mask = job_control_signals();
  ::sigaction(SIGTSTP, &suspend, nullptr);
}

// Gives the terminal back, stops here with the default action, and takes
// the terminal again when the shell resumes us. In a process group no shell
// controls (an orphaned group) the system discards the stop and we carry on
// at once. A resume sent before the stop is consumed by it, as for any
// program; the next one wakes us.
void on_suspend(int) {
  const int saved_errno = errno;
  give_terminal_back_from_signal();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);  // pending: it is blocked while this handler runs
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stopped here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  install_suspend_handler();
  take_terminal_from_signal();
  errno = saved_errno;
}

// Also after a stop we did not see (SIGSTOP): the shell may have changed the
// settings and drawn over the screen.
void on_continue(int) { take_terminal_from_signal(); }

void install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal_number, &action, nullptr);
}

// Every signal whose default action ends the process (the real-time ones
// too, below): each gives the terminal back first.
constexpr int fatal_signals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGINT,  SIGPIPE, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM,
                                 SIGIO,   SIGPWR,  SIGSYS,  SIGTRAP, SIGSTKFLT,
                                 SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};

// The faults of the program itself: always caught, even when inherited as
// ignored, since ignoring them would only repeat the fault.
bool is_fault_signal(int signal_number) {
  return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE ||
         signal_number == SIGILL || signal_number == SIGABRT || signal_number == SIGTRAP ||
         signal_number == SIGSYS;
}

template <typename Action>
void for_each_fatal_signal(Action action) {
  for (const int signal_number : fatal_signals) action(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    action(signal_number);
}

// What each signal did before we took it over, given back at the end.
struct sigaction inherited_actions[_NSIG];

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

bool wants_true_colour() {
  const char* colour_term = std::getenv("COLORTERM");
  return colour_term != nullptr &&
         (std::strcmp(colour_term, "truecolor") == 0 || std::strcmp(colour_term, "24bit") == 0);
}

}  // namespace

TerminalDevice::TerminalDevice(TerminalStart start)
    : true_colour_(wants_true_colour()),
      capabilities_(read_terminal_capabilities(std::getenv("TERM"))),
      presenter_(true_colour_ ? ColourDepth::true_colour : ColourDepth::ansi_16,
                 capabilities_.background_colour_erase ? BlankCells::erased
                                                       : BlankCells::written_as_spaces) {
  open_closed_standard_descriptors();
  input_is_terminal_ = ::isatty(STDIN_FILENO) == 1;
  output_is_terminal_ = ::isatty(STDOUT_FILENO) == 1;
  if (output_is_terminal_) {
    screen_fd_ = STDOUT_FILENO;
  } else {
    screen_fd_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    own_screen_fd_ = screen_fd_ >= 0;
  }

  if (::pipe2(signal_state.wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signal_state.wake_pipe[0] = signal_state.wake_pipe[1] = -1;
  }
  signal_state.screen_fd = screen_fd_;
  signal_state.key_fd = input_is_terminal_ ? STDIN_FILENO : -1;
  signal_state.job_control_fd = input_is_terminal_ ? STDIN_FILENO : screen_fd_;
  if (start == TerminalStart::take_now) take_terminal();

  for_each_fatal_signal([](int signal_number) {
    struct sigaction& inherited = inherited_actions[signal_number];
    ::sigaction(signal_number, nullptr, &inherited);
    // A signal ignored by whoever started us (SIGHUP under nohup, SIGINT for
    // a background job) stays ignored.
    if (inherited.sa_handler == SIG_IGN && !is_fault_signal(signal_number)) return;
    install(signal_number, on_fatal_signal, 0);
  });
  install(SIGWINCH, on_resize, SA_RESTART);
  install_suspend_handler();
  struct sigaction resume {};
  resume.sa_handler = on_continue;
  resume.sa_mask = job_control_signals();
  resume.sa_flags = SA_RESTART;
  ::sigaction(SIGCONT, &resume, nullptr);

  // Libraries (the audio stack, SDL) report on standard error; on the
  // terminal that would land in the middle of the screen.
  if (screen_fd_ >= 0 && ::isatty(STDERR_FILENO) == 1) {
    saved_stderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_stderr_ >= 0 && null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) ::close(null_fd);
  }

  size_ = query_size();
  presenter_.invalidate();
  tone_ = std::make_unique<TonePlayer>([this] { bell(); });
}

TerminalDevice::~TerminalDevice() {
  restore();
  tone_.reset();
  if (own_screen_fd_) ::close(screen_fd_);
  // restore() has given the signals their old actions: no handler writes
  // to the wake pipe any more.
  for (int& end : signal_state.wake_pipe) {
    const int fd = end;
    end = -1;
    if (fd >= 0) ::close(fd);
  }
}

void TerminalDevice::take_terminal() {
  if (restored_) return;
  signal_state.only_in_foreground = 0;
  signal_state.wanted = 1;
  take_terminal_now();
}

void TerminalDevice::take_terminal_in_foreground() {
  if (restored_) return;
  signal_state.only_in_foreground = 1;
  signal_state.wanted = 1;
  take_terminal_now();
}

bool TerminalDevice::terminal_taken() const { return signal_state.taken != 0; }

void TerminalDevice::ignore_character_device_input() {
  struct stat input {};
  if (!input_is_terminal_ && ::fstat(STDIN_FILENO, &input) == 0 && S_ISCHR(input.st_mode))
    ignore_input_ = true;
}

void TerminalDevice::end_signals_as(ScreenAtEnd at_end) {
  signal_state.at_end = static_cast<sig_atomic_t>(at_end);
}

void TerminalDevice::show_own_picture(ScreenAtEnd at_end, std::string_view picture_removal) {
  own_picture_ = true;
  at_end_ = at_end;
  picture_removal_ = picture_removal;
  // The length before the pointer: a handler that sees the pointer sees both.
  signal_state.picture_removal_length = picture_removal.size();
  signal_state.picture_removal = picture_removal.empty() ? nullptr : picture_removal.data();
  end_signals_as(at_end);
}

void TerminalDevice::send_raw(std::string_view bytes) {
  if (signal_state.taken && !restored_) send(bytes);
}

TerminalGeometry TerminalDevice::geometry() const {
  winsize window{};
  if (screen_fd_ < 0 || ::ioctl(screen_fd_, TIOCGWINSZ, &window) != 0) return {};
  return {window.ws_row, window.ws_col, window.ws_xpixel, window.ws_ypixel};
}

TerminalAnswers TerminalDevice::query(std::string_view requests, int timeout_ms) {
  if (screen_fd_ < 0 || !signal_state.taken || restored_) return {};
  // The answers arrive where the terminal's keys do: on standard input, or
  // (keys from a pipe) on the screen's terminal, read for the time of the
  // query with no echo and no line editing.
  int fd = STDIN_FILENO;
  bool borrowed = false;
  if (!input_is_terminal_) {
    const char* name = own_screen_fd_ ? "/dev/tty" : ::ttyname(screen_fd_);
    fd = name != nullptr ? ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC) : -1;
    termios settings{};
    if (fd < 0 || ::tcgetattr(fd, &settings) != 0) {
      if (fd >= 0) ::close(fd);
      return {};
    }
    signal_state.original = settings;
    signal_state.raw = raw_settings(settings);
    signal_state.key_fd = fd;
    signal_state.have_settings = 1;
    ::tcsetattr(fd, TCSANOW, &signal_state.raw);
    borrowed = true;
  }
  send(requests);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!answers_.answers().device_attributes_seen) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    const std::string keys =
        answers_.take_answers(std::string_view(buffer, static_cast<std::size_t>(count)), true);
    // Keys typed in a terminal that is not the keyboard are not ours.
    if (!borrowed) keys_read_early_ += keys;
  }
  if (borrowed) {
    ::tcsetattr(fd, TCSANOW, &signal_state.original);
    signal_state.have_settings = 0;
    signal_state.key_fd = -1;
    ::close(fd);
  } else {
    filter_answers_ = true;
  }
  return answers_.answers();
}

TerminalSize TerminalDevice::query_size() const {
  const TerminalGeometry now = geometry();
  if (now.rows > 0 && now.columns > 0) return {now.rows, now.columns};
  return {};
}

void TerminalDevice::send(std::string_view bytes) {
  if (screen_fd_ < 0 || bytes.empty()) return;
  write_all(screen_fd_, bytes.data(), bytes.size());
  bytes_sent_ += bytes.size();
}

void TerminalDevice::handle_signal_events() {
  // A resize and a return from suspension alike: the size may be new and
  // what the terminal shows is not known.
  if (!signal_state.resized && !signal_state.resumed) return;
  signal_state.resized = 0;
  signal_state.resumed = 0;
  size_ = query_size();
  presenter_.invalidate();
  ++screen_generation_;
}

void TerminalDevice::present(const TextScreen& screen) {
  last_screen_ = &screen;
  if (screen_fd_ < 0 || restored_) return;
  handle_signal_events();
  if (!signal_state.taken || own_picture_) return;
  send(presenter_.render(screen, size_));
}

void TerminalDevice::present_frame(const TextScreen& screen) {
  // Paced only where someone watches: keys from the terminal, the screen on
  // it, and the screen shown (not the notice of a too small terminal).
  if (!input_is_terminal_ || !output_is_terminal_ || screen_fd_ < 0 || restored_) return;
  // One display refresh at 60 Hz: the previous frame has been up that long.
  constexpr auto frame_time = std::chrono::microseconds(16667);
  std::this_thread::sleep_until(next_frame_);
  present(screen);
  if (presenter_.notice_shown()) return;
  next_frame_ = std::chrono::steady_clock::now() + frame_time;
}

bool TerminalDevice::screen_hidden() const {
  return screen_fd_ >= 0 && !restored_ && presenter_.notice_shown();
}

bool TerminalDevice::repaint_after_signal() {
  const bool was_hidden = screen_hidden();
  if (last_screen_ != nullptr) present(*last_screen_);
  return was_hidden && !screen_hidden();
}

InputRead TerminalDevice::read_input(int timeout_ms) {
  InputRead result;
  if (!keys_read_early_.empty()) {
    result.bytes = std::move(keys_read_early_);
    keys_read_early_.clear();
    return result;
  }
  // Keys that are not ours to read (the terminal while we are in the
  // background, a character device that gives none): wait on the wake pipe
  // alone, so that time-outs and repaints still work.
  const bool read_keys = !ignore_input_ && (!input_is_terminal_ || signal_state.taken);
  pollfd watched[2] = {{read_keys ? STDIN_FILENO : -1, POLLIN, 0},
                       {signal_state.wake_pipe[0], POLLIN, 0}};
  // Something to read on standard input, or its end.
  constexpr short input_events = POLLIN | POLLHUP | POLLERR | POLLNVAL;
  for (;;) {
    const int ready = ::poll(watched, signal_state.wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) {
        bool shown_again = false;
        if (signal_state.resized || signal_state.resumed) shown_again = repaint_after_signal();
        // A wait goes on through a repaint, unless the screen came back
        // into view: then keys held back meanwhile may act.
        if (timeout_ms < 0 && !shown_again) continue;
        return result;
      }
      result.ended = !input_is_terminal_;
      return result;
    }
    if (ready == 0) return result;
    if (watched[1].revents & POLLIN) {
      char drain[64];
      while (::read(signal_state.wake_pipe[0], drain, sizeof drain) > 0) {
      }
      // A resize or a return from suspension while waiting: repaint now.
      const bool shown_again = repaint_after_signal();
      if (!(watched[0].revents & input_events)) {
        if (timeout_ms < 0 && !shown_again) continue;
        return result;
      }
    }
    if (watched[0].revents & input_events) {
      char buffer[4096];
      const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (count > 0) {
        result.bytes.assign(buffer, static_cast<std::size_t>(count));
        if (filter_answers_) result.bytes = answers_.take_answers(result.bytes, false);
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
  if (restored_) return;
  // A resize not yet seen: the last frame goes out for the size it is now.
  if (screen_fd_ >= 0) handle_signal_events();
  restored_ = true;
  // Cleared first so that a resume signal arriving now cannot take the
  // terminal again.
  signal_state.wanted = 0;
  const bool taken = signal_state.taken != 0;
  if (taken && screen_fd_ >= 0) {
    send(picture_removal_);
    if (at_end_ != ScreenAtEnd::as_drawn)
      send(restore_for(static_cast<int>(at_end_)));
    else if (last_screen_ != nullptr)
      send(presenter_.restore_sequence(*last_screen_, size_));
    else
      send(esc::Joined<esc::modes_to_defaults, esc::DECTCEM_show>::text);
  }
  // The terminal stays ours until its settings are back: a signal that ends
  // the program while the last frame is still being written (a terminal
  // slow to take it) then still gives them back.
  if (taken && signal_state.have_settings)
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &signal_state.original);
  signal_state.have_settings = 0;
  signal_state.taken = 0;
  signal_state.screen_fd = -1;
  for_each_fatal_signal([](int signal_number) {
    ::sigaction(signal_number, &inherited_actions[signal_number], nullptr);
  });
  ::signal(SIGTSTP, SIG_DFL);
  ::signal(SIGCONT, SIG_DFL);
  ::signal(SIGWINCH, SIG_DFL);
  if (saved_stderr_ >= 0) {
    ::dup2(saved_stderr_, STDERR_FILENO);
    ::close(saved_stderr_);
    saved_stderr_ = -1;
  }
}

}  // namespace tally
