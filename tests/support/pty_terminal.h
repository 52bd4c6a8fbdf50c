// A real terminal emulator (libvterm) on the master side of a pseudo-terminal,
// with a program of ours on the slave side: the end-to-end tests type keys
// into it and read back cells, colours and the cursor as a user would see them.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <termios.h>
#include <vector>

#include "tests/support/vterm_screen.h"

namespace tally::e2e {

struct SpawnOptions {
  std::vector<std::string> arguments;  // after the program's name
  bool stdin_from_terminal = true;
  bool stdout_to_terminal = true;
  std::string stdin_bytes;  // written to the pipe when stdin is not the terminal
  bool close_stdin_pipe = true;  // close it after the bytes (end of input)
  std::vector<std::string> extra_environment;
  // Runs the program as a shell runs a job: in a process group of its own,
  // the terminal's foreground group, under a parent in the same session.
  // Only then does a stop signal really stop it; a session leader's group is
  // orphaned and the system discards job-control stops sent to it.
  bool as_job = false;
  // With as_job: the job stays in the background, as after "&".
  bool in_background = false;
  // The surroundings the program may meet: a descriptor given as its
  // standard output (/dev/full, a pipe nobody reads), standard input or
  // output closed, signals ignored from the start (SIGHUP under nohup).
  int stdout_fd = -1;
  bool close_stdin = false;
  // Standard input /dev/null opened for writing only, as nohup leaves it.
  bool stdin_write_only = false;
  bool close_stdout = false;
  std::vector<int> ignored_signals;
};

// Standard input a pipe that stays open, as from a program still feeding
// it: the terminal is only the screen, and the input never ends.
inline SpawnOptions keys_from_an_open_pipe() {
  SpawnOptions options;
  options.stdin_from_terminal = false;
  options.close_stdin_pipe = false;
  return options;
}

class PtyTerminal {
 public:
  // pixel_width, pixel_height: what the terminal reports of its pixels
  // (TIOCGWINSZ), 0 for a terminal that tells nothing.
  PtyTerminal(int rows = 25, int columns = 80, int pixel_width = 0, int pixel_height = 0);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void spawn(const std::string& program, const SpawnOptions& options = {});

  // Types the bytes, reading the program's output whenever the terminal's
  // input is full, so that a long paste cannot deadlock with a program
  // waiting for its output to be read.
  void type(const std::string& bytes);
  // Types what fits without reading anything; the number of bytes typed.
  std::size_t type_unread(const std::string& bytes);
  // The terminal goes away (its window closed): the master side is closed.
  void close_terminal();
  // Feeds bytes to the emulator as if another program had drawn on the
  // terminal (the shell while ours is suspended).
  void scribble(const std::string& bytes);
  // Changes the terminal's size, as a user dragging the window would.
  void resize(int rows, int columns);
  // Reads what the program has written so far (waiting up to the time).
  void pump(std::chrono::milliseconds wait = std::chrono::milliseconds(20));
  // From now on the program's output is read at most this fast, as over a
  // slow link (0: as fast as it comes).
  void limit_reading(std::size_t bytes_per_second);
  // Pumps until the condition holds or the time is up; true if it holds.
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  bool wait_for_text(int row, int column, const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // From now on the program's output goes into the emulator one byte at a
  // time, the observer called after each: it sees every state the screen
  // passes through, however the output was split into reads.
  void observe_each_byte(std::function<void()> observer) { observer_ = std::move(observer); }
  // Waits for the program to settle: no output for the quiet time.
  void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));

  // Rows and columns from 1, as the program counts them.
  ScreenCell cell(int row, int column) const { return screen_.cell(row, column); }
  std::string row_text(int row, int first_column = 1, int last_column = 80) const {
    return screen_.row_text(row, first_column, last_column);
  }
  int cursor_row() const { return screen_.cursor_row(); }
  int cursor_column() const { return screen_.cursor_column(); }
  bool cursor_visible() const { return screen_.cursor_visible(); }
  int cursor_shape() const { return screen_.cursor_shape(); }
  int bells() const { return screen_.bells(); }
  const VtermScreen& screen() const { return screen_; }

  // Waits for the program to end; its exit status, or nothing on time-out.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  // The same without reading the terminal meanwhile (nobody reads it).
  std::optional<int> wait_exit_unread(std::chrono::milliseconds limit);
  // Processor time the program has used so far, in clock ticks.
  long cpu_ticks() const;
  // What the program wrote to standard output when it was a pipe.
  const std::string& standard_output() const { return stdout_bytes_; }
  std::uint64_t bytes_received() const { return bytes_received_; }
  int child_pid() const { return program_; }
  // True while the program is stopped by job control.
  bool program_stopped() const;

  // The terminal's settings as the program's side sees them.
  termios settings() const;
  void set_settings(const termios& settings);

  // Answers the program's queries as another terminal would, instead of the
  // emulator's own answers: called with every piece of the program's output,
  // it returns what the terminal sends back.
  void answer_queries_with(std::function<std::string(std::string_view)> responder) {
    responder_ = std::move(responder);
  }
  // From now on the terminal's answers (the responder's, or the emulator's
  // own) reach the program this long after the output that asked, as over a
  // far link; typed keys are not delayed. They go on arriving after the
  // program has ended, as a real terminal's would.
  void delay_answers(std::chrono::milliseconds round_trip) { answer_delay_ = round_trip; }
  // Pumps until every delayed answer has reached the terminal's input.
  void deliver_delayed_answers();
  // Everything the program wrote to the terminal, kept from now on.
  void keep_output() { keep_output_ = true; }
  const std::string& output() const { return output_; }
  // Bytes typed into the terminal that no one has read.
  std::string unread_input();

 private:
  void drain_stdout_pipe();
  // An answer to the program: at once, or queued until its time.
  void answer(std::string_view bytes);
  void send_answers_due();
  void take_output(const char* bytes, std::size_t count);
  void pump_limited(std::chrono::milliseconds wait);

  int master_ = -1;
  int slave_ = -1;
  int stdin_pipe_ = -1;
  int stdout_pipe_ = -1;
  int child_ = -1;    // the process this harness waits for
  int program_ = -1;  // the program itself (the child, or under as_job its child)
  std::optional<int> exit_status_;
  VtermScreen screen_;
  std::function<void()> observer_;
  std::string stdout_bytes_;
  std::function<std::string(std::string_view)> responder_;
  std::chrono::milliseconds answer_delay_{0};
  struct DelayedAnswer {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  std::deque<DelayedAnswer> delayed_answers_;
  bool keep_output_ = false;
  std::string output_;
  int cell_pixel_width_ = 0;  // the cells' size as the terminal reports it
  int cell_pixel_height_ = 0;
  std::uint64_t bytes_received_ = 0;
  std::size_t reading_rate_ = 0;  // bytes a second, 0: no limit
  std::chrono::steady_clock::time_point limited_since_{};
  double limited_bytes_read_ = 0;
};

bool same_settings(const termios& a, const termios& b);

// Runs a program with no terminal at all (a new session, no controlling
// terminal), standard input from the bytes, standard output and standard
// error captured. Not over ssh: SSH_CONNECTION and SSH_CLIENT only where
// the extra environment names them.
struct HeadlessRun {
  std::optional<int> exit_status;  // nothing: it did not end in time (killed)
  std::string standard_output;
  std::string standard_error;
};
HeadlessRun run_headless(const std::string& program, const std::string& stdin_bytes,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(10000),
                         const std::vector<std::string>& extra_environment = {});

}  // namespace tally::e2e
