/*
 * Starts a program on the slave side of a pseudo-terminal and plays the terminal on the master
 * side, passing what the program writes to the emulator and sending keys and query answers back.
 * Nothing runs in the background: output is read and delayed answers are sent only inside pump, so
 * the waiting methods work by calling it again and again. A read goes from pump or pump_limited to
 * take_output, which counts it, lets the responder answer it and feeds the screen. A child may be
 * reaped only once, so its exit status is kept and decides whether the destructor still has
 * something to kill. A separate function runs a program on pipes alone, with no terminal.
 */
#include "tests/support/pty_terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tally::e2e {

namespace {

// Carries on after a short write until everything is sent. The master is non-blocking, so a full
// terminal input gives EAGAIN, which is tried again at once like EINTR. Another error ends the
// call with the rest unsent, and the caller is not told.
void write_all(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

}  // namespace

// Compares the four flag words and the control characters; the line speeds are left out.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The cell size is a whole number of pixels, kept so that resize can work out new totals: 640
// pixels over 80 columns give 8. With no pixel size given it stays 0, and std::max keeps the
// division away from zero rows or columns.
PtyTerminal::PtyTerminal(int rows, int columns, int pixel_width, int pixel_height)
    : screen_(rows, columns, [this](const char* bytes, std::size_t length) {
        // Once a responder is set, the emulator's own replies are dropped here, so the program
        // does not get two answers to one query.
        if (!responder_) answer(std::string_view(bytes, length));
      }),
      cell_pixel_width_(pixel_width / std::max(columns, 1)),
      cell_pixel_height_(pixel_height / std::max(rows, 1)) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  // The size is set before a program can be started, so it finds the right size at its first look.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_xpixel = static_cast<unsigned short>(pixel_width);
  size.ws_ypixel = static_cast<unsigned short>(pixel_height);
  ::ioctl(master_, TIOCSWINSZ, &size);
  // This end stays open for the object's life. It gives settings, set_settings and unread_input a
  // way in, and it keeps the master from reporting a hang-up when the program's own descriptors
  // close. The master is made non-blocking below, so a read with nothing waiting returns instead
  // of hanging the test.
  slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open the pseudo-terminal's slave");
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// Kills only a child not yet reaped, since the number of a reaped one may belong to another
// process by now. Under as_job the program goes first: killing its parent alone would leave it
// running. SIGKILL also ends a stopped program, so the waitpid does not hang.
PtyTerminal::~PtyTerminal() {
  if (child_ > 0 && !exit_status_) {
    if (program_ > 0 && program_ != child_) ::kill(program_, SIGKILL);
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
  if (stdin_pipe_ >= 0) ::close(stdin_pipe_);
  if (stdout_pipe_ >= 0) ::close(stdout_pipe_);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

// Pipes, environment and arguments are made ready before the fork, so the child only has to
// rearrange descriptors and call execve. A second call would overwrite child_, program_ and the
// pipe ends of the first.
void PtyTerminal::spawn(const std::string& program, const SpawnOptions& options) {
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (!options.stdin_from_terminal && ::pipe2(in_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  if (!options.stdout_to_terminal && ::pipe2(out_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");

  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    // The terminal is the test's: nothing of the one the tests run in
    // (a multiplexer's variables included).
    if (variable.rfind("TERM=", 0) == 0 || variable.rfind("COLORTERM=", 0) == 0 ||
        variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("TMUX=", 0) == 0 ||
        variable.rfind("STY=", 0) == 0)
      continue;
    environment.push_back(variable);
  }
  // xterm-256color unless the test names another type.
  bool term_given = false;
  // Looked for beforehand so that the list never holds both the default TERM and the test's own.
  for (const std::string& extra : options.extra_environment)
    term_given = term_given || extra.rfind("TERM=", 0) == 0;
  if (!term_given) environment.push_back("TERM=xterm-256color");
  for (const std::string& extra : options.extra_environment) environment.push_back(extra);
  std::vector<char*> environment_pointers;
  // The pointers are taken only once the list is complete, because a later push_back could move
  // the strings and leave them dangling. The same holds for the arguments below.
  for (std::string& variable : environment) environment_pointers.push_back(variable.data());
  environment_pointers.push_back(nullptr);
  const std::string slave_name = ::ptsname(master_);
  std::vector<std::string> argument_texts{program};
  argument_texts.insert(argument_texts.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argument_pointers;
  for (std::string& argument : argument_texts) argument_pointers.push_back(argument.data());
  argument_pointers.push_back(nullptr);

  // Carries the job's process id from the intermediate process back to the test, which cannot
  // learn it from its own fork.
  int pid_pipe[2] = {-1, -1};
  if (options.as_job && ::pipe2(pid_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("fork");
  // The child leads a new session without a controlling terminal, which TIOCSCTTY requires before
  // it can make the slave that terminal.
  if (child_ == 0) {
    ::setsid();
    const int terminal = ::open(slave_name.c_str(), O_RDWR);
    if (terminal < 0) ::_exit(126);
    ::ioctl(terminal, TIOCSCTTY, 0);
    ::dup2(options.stdin_from_terminal ? terminal : in_pipe[0], STDIN_FILENO);
    ::dup2(options.stdout_to_terminal ? terminal : out_pipe[1], STDOUT_FILENO);
    // Comes after the choice between terminal and pipe, so a descriptor given by the test wins
    // over both. The copy made by dup2 is not close-on-exec, so it survives the execve.
    if (options.stdout_fd >= 0) ::dup2(options.stdout_fd, STDOUT_FILENO);
    ::dup2(terminal, STDERR_FILENO);
    // The program should not inherit an extra descriptor of the terminal. If the number is 2 or
    // less it is itself a standard descriptor and must stay open.
    if (terminal > STDERR_FILENO) ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
    if (options.close_stdin) ::close(STDIN_FILENO);
    if (options.stdin_write_only) {
      // With close_stdin also set, descriptor 0 is free and this open may return it directly; then
      // it is already in place and must not be closed.
      const int unreadable = ::open("/dev/null", O_WRONLY);
      if (unreadable >= 0 && unreadable != STDIN_FILENO) {
        ::dup2(unreadable, STDIN_FILENO);
        ::close(unreadable);
      }
    }
    if (options.close_stdout) ::close(STDOUT_FILENO);
    // An ignored signal stays ignored across execve, so the program starts with it ignored.
    for (const int signal_number : options.ignored_signals) ::signal(signal_number, SIG_IGN);
    char** arguments = argument_pointers.data();
    if (!options.as_job) {
      ::execve(program.c_str(), arguments, environment_pointers.data());
      ::_exit(127);
    }
    // The shell's part: a new group for the job, handed the terminal, and
    // the job's end passed on as this process's own.
    ::signal(SIGTTOU, SIG_IGN);
    // SIGTTOU is ignored from here because tcsetpgrp called from a background group would
    // otherwise stop the caller. The job inherits that and sets the default again before execve,
    // or the program would start with it ignored.
    const pid_t job = ::fork();
    if (job < 0) ::_exit(126);
    if (job == 0) {
      ::setpgid(0, 0);
      // Job and parent both set the group and hand over the terminal, so whichever runs first, the
      // job has its place before it is relied on.
      if (!options.in_background) ::tcsetpgrp(terminal, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
      ::execve(program.c_str(), arguments, environment_pointers.data());
      ::_exit(127);
    }
    ::setpgid(job, job);
    if (!options.in_background) ::tcsetpgrp(terminal, job);
    // Sent after the group and the terminal are settled, so when spawn returns in the test these
    // are in place.
    [[maybe_unused]] const ssize_t sent = ::write(pid_pipe[1], &job, sizeof job);
    // Without WUNTRACED the wait ends only when the job does, so a stopped job does not look
    // finished. An exit status is passed on as it is and a signal as 128 plus its number: SIGKILL,
    // 9, gives 137.
    int status = 0;
    while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  program_ = child_;
  // The test's copy of the write end is closed first: if the child dies before sending the id, the
  // read then meets end of file and throws instead of waiting for ever.
  if (options.as_job) {
    ::close(pid_pipe[1]);
    pid_t job = -1;
    if (::read(pid_pipe[0], &job, sizeof job) != static_cast<ssize_t>(sizeof job))
      throw std::runtime_error("job did not start");
    ::close(pid_pipe[0]);
    program_ = job;
  }
  // Only the child keeps the reading end.
  if (!options.stdin_from_terminal) {
    ::close(in_pipe[0]);
    stdin_pipe_ = in_pipe[1];
    if (!options.stdin_bytes.empty())
      write_all(stdin_pipe_, options.stdin_bytes.data(), options.stdin_bytes.size());
    if (options.close_stdin_pipe) {
      ::close(stdin_pipe_);
      // With -1 here, type sends later keys to the terminal instead of the pipe.
      stdin_pipe_ = -1;
    }
  }
  // The writing end is left to the program, and the reading end is made non-blocking so that
  // drain_stdout_pipe can take what is there and return.
  if (!options.stdout_to_terminal) {
    ::close(out_pipe[1]);
    stdout_pipe_ = out_pipe[0];
    ::fcntl(stdout_pipe_, F_SETFL, ::fcntl(stdout_pipe_, F_GETFL) | O_NONBLOCK);
  }
}

// Keys go to the standard input pipe while one is open, otherwise through the terminal.
void PtyTerminal::type(const std::string& bytes) {
  if (stdin_pipe_ >= 0) {
    write_all(stdin_pipe_, bytes.data(), bytes.size());
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
      return;
    } else {
      // The terminal's input is full or the write was interrupted. Taking in output here lets a
      // program blocked on writing go on and read its keys.
      pump(std::chrono::milliseconds(10));
    }
  }
}

// Writes to the terminal even when standard input is a pipe. A write may take only part of the
// bytes; the next one then fails with EAGAIN and ends the loop, so the result can be less than the
// size given.
std::size_t PtyTerminal::type_unread(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (written > 0)
      done += static_cast<std::size_t>(written);
    else if (written < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  return done;
}

void PtyTerminal::close_terminal() {
  if (master_ >= 0) ::close(master_);
  // The -1 makes pump merely sleep and drain the pipe, and keeps the destructor from closing the
  // descriptor twice.
  master_ = -1;
}

// Goes past take_output, so these bytes are not counted, kept or shown to the responder or
// observer.
void PtyTerminal::scribble(const std::string& bytes) {
  screen_.feed(bytes);
}

// The emulator changes first; the ioctl then makes the kernel send SIGWINCH to the foreground
// group, so the program's redraw meets a screen of the new size. With cells 8 pixels wide, 100
// columns are reported as 800 pixels.
void PtyTerminal::resize(int rows, int columns) {
  screen_.resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The cells keep their size in pixels.
  size.ws_xpixel = static_cast<unsigned short>(cell_pixel_width_ * columns);
  size.ws_ypixel = static_cast<unsigned short>(cell_pixel_height_ * rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::drain_stdout_pipe() {
  if (stdout_pipe_ < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(stdout_pipe_, buffer, sizeof buffer);
    // Covers both an empty pipe and its end.
    if (count <= 0) break;
    stdout_bytes_.append(buffer, static_cast<std::size_t>(count));
  }
}

// The count and the kept output already include the whole piece when the observer is called for
// its first byte. The responder sees pieces as they were read, so a query may reach it split over
// two calls.
void PtyTerminal::take_output(const char* buffer, std::size_t count) {
  bytes_received_ += count;
  if (keep_output_) output_.append(buffer, count);
  if (responder_) {
    const std::string reply = responder_(std::string_view(buffer, count));
    if (!reply.empty()) answer(reply);
  }
  if (observer_) {
    for (std::size_t i = 0; i < count; ++i) {
      screen_.feed(std::string_view(buffer + i, 1));
      observer_();
    }
  } else {
    screen_.feed(std::string_view(buffer, count));
  }
}

void PtyTerminal::answer(std::string_view bytes) {
  if (answer_delay_.count() <= 0) {
    write_all(master_, bytes.data(), bytes.size());
    return;
  }
  // Appended in the order of asking; send_answers_due relies on that.
  delayed_answers_.push_back({std::chrono::steady_clock::now() + answer_delay_, std::string(bytes)});
}

void PtyTerminal::send_answers_due() {
  const auto now = std::chrono::steady_clock::now();
  // Only the front is looked at, so answers never overtake each other within the queue. If one is
  // queued at 0 ms with a delay of 200 and the next at 100 ms with a delay of 50, the second is
  // due at 150 but goes out after the first, at 200.
  while (!delayed_answers_.empty() && delayed_answers_.front().due <= now) {
    const std::string& bytes = delayed_answers_.front().bytes;
    write_all(master_, bytes.data(), bytes.size());
    delayed_answers_.pop_front();
  }
}

// The master must be open: with it closed, pump returns before sending answers and the queue would
// never empty.
void PtyTerminal::deliver_delayed_answers() {
  while (!delayed_answers_.empty()) pump(std::chrono::milliseconds(10));
}

// Waits up to the given time for the first output, then takes whatever else is ready and returns
// without waiting out the rest.
void PtyTerminal::pump(std::chrono::milliseconds wait) {
  if (master_ < 0) {
    // Keeps the time of the caller's loop, which would otherwise spin.
    std::this_thread::sleep_for(wait);
    drain_stdout_pipe();
    return;
  }
  if (reading_rate_ > 0) {
    pump_limited(wait);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  pollfd watched{master_, POLLIN, 0};
  int timeout = static_cast<int>(wait.count());
  char buffer[8192];
  for (;;) {
    send_answers_due();
    // A delayed answer due before the wait is over wakes it.
    int wait_ms = timeout;
    bool answer_first = false;
    if (!delayed_answers_.empty()) {
      // Rounded up, because an answer due in 0.4 ms would give a wait of 0 and the loop would spin
      // until it was due.
      const auto until = std::chrono::ceil<std::chrono::milliseconds>(
                             delayed_answers_.front().due - Clock::now())
                             .count();
      if (until < wait_ms) {
        wait_ms = static_cast<int>(std::max<long long>(until, 0));
        answer_first = true;
      }
    }
    if (::poll(&watched, 1, wait_ms) > 0) {
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      take_output(buffer, static_cast<std::size_t>(count));
      // From now on poll only asks whether more is ready.
      timeout = 0;
      continue;
    }
    // If the wait was cut short for an answer, the loop goes round to send it and continues with
    // what is left until the deadline; otherwise the time is up.
    if (!answer_first) break;
    timeout = static_cast<int>(std::max<long long>(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count(), 0));
  }
  drain_stdout_pipe();
}

// Starts the account afresh, so time that passed before the call earns no credit.
void PtyTerminal::limit_reading(std::size_t bytes_per_second) {
  reading_rate_ = bytes_per_second;
  limited_since_ = std::chrono::steady_clock::now();
  limited_bytes_read_ = 0;
}

// The bytes allowed are the rate times the time since limited_since_, less those already read.
// Unlike pump, it may sleep for more credit after a first read, up to the deadline.
void PtyTerminal::pump_limited(std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  const double rate = static_cast<double>(reading_rate_);
  // A link saves up no more than a few milliseconds of its rate.
  const double most_credit = rate * 0.005;
  char buffer[8192];
  bool read_any = false;
  for (;;) {
    send_answers_due();
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - limited_since_).count();
    double allowed = rate * elapsed - limited_bytes_read_;
    if (allowed > most_credit) {
      // Unused credit is written off by counting it as read. At 9600 bytes a second the most is
      // 48: after an idle second 9600 would be allowed, so the account is set to 9552 and 48
      // remain. Otherwise a pause would be followed by a burst at full speed.
      limited_bytes_read_ = rate * elapsed - most_credit;
      allowed = most_credit;
    }
    if (allowed < 1) {
      if (now >= deadline) break;
      std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(1), deadline - now));
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd watched{master_, POLLIN, 0};
    if (::poll(&watched, 1, read_any ? 0 : static_cast<int>(std::max<long long>(left, 0))) <= 0) break;
    // The fraction is cut off, 47.9 giving 47. At least 1 is allowed at this point, so the read
    // never asks for zero bytes, whose result would look like the end.
    const std::size_t room = std::min(sizeof buffer, static_cast<std::size_t>(allowed));
    const ssize_t count = ::read(master_, buffer, room);
    if (count <= 0) break;
    limited_bytes_read_ += static_cast<double>(count);
    take_output(buffer, static_cast<std::size_t>(count));
    read_any = true;
  }
  drain_stdout_pipe();
}

// The condition is checked after each pump and once more when time is up, so it is tested at least
// once even with a limit of 0.
bool PtyTerminal::wait_until(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    pump(std::chrono::milliseconds(10));
    if (condition()) return true;
  }
  pump(std::chrono::milliseconds(0));
  return condition();
}

bool PtyTerminal::wait_for_text(int row, int column, const std::string& text,
                                std::chrono::milliseconds limit) {
  return wait_until(
      [&] {
        // Three bytes at column 5 read columns 5 to 7. The size is in bytes, so a text with
        // multi-byte characters reads more cells than it fills; comparing only the start allows
        // for that.
        return row_text(row, column, column + static_cast<int>(text.size()) - 1).rfind(text, 0) == 0;
      },
      limit);
}

// Only output to the terminal counts as activity, not what arrives on the standard output pipe.
// After ten seconds of unbroken output it returns all the same, without telling the caller.
void PtyTerminal::settle(std::chrono::milliseconds quiet) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::uint64_t seen = bytes_received_;
  auto quiet_since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < limit) {
    pump(std::chrono::milliseconds(10));
    if (bytes_received_ != seen) {
      seen = bytes_received_;
      quiet_since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - quiet_since >= quiet) {
      return;
    }
  }
}

// Pumps between checks, so a program blocked on a full terminal can finish. A status already
// collected is returned at once, since a second waitpid would find no child.
std::optional<int> PtyTerminal::wait_exit(std::chrono::milliseconds limit) {
  if (exit_status_) return exit_status_;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      // Fetches the last output, which may still lie in the terminal after the program has ended.
      pump(std::chrono::milliseconds(20));
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    pump(std::chrono::milliseconds(10));
  }
}

// Only sleeps between checks, so the program's output stays in the terminal until a later pump.
std::optional<int> PtyTerminal::wait_exit_unread(std::chrono::milliseconds limit) {
  if (exit_status_) return exit_status_;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) == child_) {
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Reads the process entry of the program itself, not of its parent under as_job. Returns -1 when
// the entry cannot be read.
long PtyTerminal::cpu_ticks() const {
  std::ifstream status_file("/proc/" + std::to_string(program_) + "/stat");
  std::string line;
  std::getline(status_file, line);
  // After "pid (name)": state is field 3, utime and stime fields 14 and 15.
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos) return -1;
  // The name may contain spaces and parentheses, so fields are counted from the last ')'. In "7 (a
  // b) S 1" the text starts at "S", which is field 3, and the loop adds up fields 14 and 15.
  std::istringstream fields(line.substr(name_end + 2));
  std::string field;
  long ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number)
    if (number >= 14) ticks += std::stol(field);
  return ticks;
}

// The pipe ends are close-on-exec, so the program holds only its three standard descriptors and
// meets the end of its input once the writing end is closed here.
HeadlessRun run_headless(const std::string& program, const std::string& stdin_bytes,
                         std::chrono::milliseconds limit,
                         const std::vector<std::string>& extra_environment) {
  int in_pipe[2];
  int out_pipe[2];
  int error_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(error_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("pipe");
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    // Not over ssh unless the test says so (the programs speak up there).
    if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("SSH_CONNECTION=", 0) == 0 ||
        variable.rfind("SSH_CLIENT=", 0) == 0)
      continue;
    environment.push_back(variable);
  }
  // Added after the filter, so a test can still set the variables removed above.
  for (const std::string& extra : extra_environment) environment.push_back(extra);
  std::vector<char*> environment_pointers;
  for (std::string& variable : environment) environment_pointers.push_back(variable.data());
  environment_pointers.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    ::setsid();  // no controlling terminal: /dev/tty cannot be opened
    ::dup2(in_pipe[0], STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(error_pipe[1], STDERR_FILENO);
    ::fcntl(STDERR_FILENO, F_SETFL, 0);  // blocking again for the program
    char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), arguments, environment_pointers.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(error_pipe[1]);
  write_all(in_pipe[1], stdin_bytes.data(), stdin_bytes.size());
  ::close(in_pipe[1]);

  HeadlessRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  pollfd watched{out_pipe[0], POLLIN, 0};
  // The test's end of this pipe is non-blocking, so this takes what is there and returns. Called
  // on every pass, it keeps a talkative program from blocking on a full error pipe.
  auto read_errors = [&] {
    ssize_t count = 0;
    while ((count = ::read(error_pipe[0], buffer, sizeof buffer)) > 0)
      run.standard_error.append(buffer, static_cast<std::size_t>(count));
  };
  for (;;) {
    read_errors();
    if (::poll(&watched, 1, 20) > 0) {
      const ssize_t count = ::read(out_pipe[0], buffer, sizeof buffer);
      if (count > 0) {
        run.standard_output.append(buffer, static_cast<std::size_t>(count));
        continue;
      }
    }
    // Reached when no output came within 20 ms or the output has ended.
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      while (::read(out_pipe[0], buffer, sizeof buffer) > 0) {
      }
      run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      // The exit status stays empty, which marks the run as killed.
      break;
    }
  }
  // Picks up what was written to standard error between the last pass and the end.
  read_errors();
  ::close(out_pipe[0]);
  ::close(error_pipe[0]);
  return run;
}

bool PtyTerminal::program_stopped() const {
  std::ifstream status_file("/proc/" + std::to_string(program_) + "/stat");
  std::string line;
  std::getline(status_file, line);
  // pid (name) state ...: the state follows the last ')'.
  const auto name_end = line.rfind(')');
  // In "7 (a) T 1" the state is two places after the ')'. The length check covers a missing or
  // empty entry, which counts as not stopped.
  return name_end != std::string::npos && name_end + 2 < line.size() &&
         line[name_end + 2] == 'T';
}

// Takes effect at once, without waiting for output or dropping unread input.
void PtyTerminal::set_settings(const termios& settings) { ::tcsetattr(slave_, TCSANOW, &settings); }

// Takes the bytes out, so a second call does not return them again. In canonical mode the kernel
// hands over only finished lines.
std::string PtyTerminal::unread_input() {
  std::string bytes;
  // The flag belongs to the harness's own opening of the slave; the program opened it separately,
  // so its reads are not made non-blocking.
  const int flags = ::fcntl(slave_, F_GETFL);
  ::fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  char buffer[256];
  for (;;) {
    const ssize_t count = ::read(slave_, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  ::fcntl(slave_, F_SETFL, flags);
  return bytes;
}

termios PtyTerminal::settings() const {
  termios current{};
  ::tcgetattr(slave_, &current);
  return current;
}

}  // namespace tally::e2e
