#include "terminal/terminal_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "terminal/terminal_settings.h"

namespace tally::terminal_signals {

namespace {

// The self-pipe that wakes a blocked wait, and the one event it tells of.
int wake_pipe[2] = {-1, -1};
// Lock-free, so a handler may set it.
std::atomic<bool> screen_changed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// What each signal did before we took it over, given back at the end.
struct sigaction inherited_actions[_NSIG];

void wake() {
  const int saved_errno = errno;
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void note_screen_change() {
  screen_changed.store(true);
  wake();
}

void on_fatal_signal(int signal_number) {
  terminal_settings::give_back_now();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void on_resize(int) { note_screen_change(); }

void take_terminal_again() {
  const int saved_errno = errno;
  terminal_settings::take_if_claimed();
  note_screen_change();
  errno = saved_errno;
}

void on_suspend(int);

void install_suspend_handler() {
  struct sigaction suspend {};
  suspend.sa_handler = on_suspend;
  suspend.sa_mask = terminal_settings::job_control_signals();
  ::sigaction(SIGTSTP, &suspend, nullptr);
}

// Gives the terminal back, stops here with the default action, and takes
// the terminal again when the shell resumes us. In a process group no shell
// controls (an orphaned group) the system discards the stop and we carry on
// at once. A resume sent before the stop is consumed by it, as for any
// program; the next one wakes us.
void on_suspend(int) {
  const int saved_errno = errno;
  terminal_settings::give_back_now();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);  // pending: it is blocked while this handler runs
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stopped here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  install_suspend_handler();
  take_terminal_again();
  errno = saved_errno;
}

// Also after a stop we did not see (SIGSTOP): the shell may have changed the
// settings and drawn over the screen.
void on_continue(int) { take_terminal_again(); }

void install_handler(int signal_number, void (*handler)(int), int flags) {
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

}  // namespace

void install() {
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  for_each_fatal_signal([](int signal_number) {
    struct sigaction& inherited = inherited_actions[signal_number];
    ::sigaction(signal_number, nullptr, &inherited);
    // A signal ignored by whoever started us (SIGHUP under nohup, SIGINT for
    // a background job) stays ignored.
    if (inherited.sa_handler == SIG_IGN && !is_fault_signal(signal_number)) return;
    install_handler(signal_number, on_fatal_signal, 0);
  });
  install_handler(SIGWINCH, on_resize, SA_RESTART);
  install_suspend_handler();
  struct sigaction resume {};
  resume.sa_handler = on_continue;
  resume.sa_mask = terminal_settings::job_control_signals();
  resume.sa_flags = SA_RESTART;
  ::sigaction(SIGCONT, &resume, nullptr);
}

void uninstall() {
  for_each_fatal_signal([](int signal_number) {
    ::sigaction(signal_number, &inherited_actions[signal_number], nullptr);
  });
  ::signal(SIGTSTP, SIG_DFL);
  ::signal(SIGCONT, SIG_DFL);
  ::signal(SIGWINCH, SIG_DFL);
  // No handler writes to the wake pipe any more.
  for (int& end : wake_pipe) {
    const int fd = end;
    end = -1;
    if (fd >= 0) ::close(fd);
  }
}

int wake_fd() { return wake_pipe[0]; }

void drain_wake() {
  char drain[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], drain, sizeof drain) > 0) {
  }
}

bool screen_change_pending() { return screen_changed.load(); }

bool take_screen_change() { return screen_changed.exchange(false); }

}  // namespace tally::terminal_signals
