// A program run by a test or a benchmark as a child process in a session of
// its own (no controlling terminal: nothing can paint on the developer's
// terminal), its standard input a pipe held open (or a file), its standard
// output (unless sent to a file) and standard error captured. Ended with
// SIGKILL if still running when it goes out of scope.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tally::e2e {

// This process's environment with every variable that names a display taken
// out (and those named in also_without), and the extra ones added: a child
// sees only the display the test gives it, if any.
std::vector<std::string> display_environment(const std::vector<std::string>& extra,
                                             const std::vector<std::string>& also_without = {});

struct ChildStart {
  int kept_fd = -1;                   // a descriptor of ours left open in the child
  const char* stdin_path = nullptr;   // standard input from this file, not the pipe
  const char* stdout_path = nullptr;  // standard output to this file, not captured
};

class ChildProcess {
 public:
  // arguments[0] is the program's path.
  ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const ChildStart& start = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Writes to its standard input.
  void send(const std::string& bytes);
  bool running();
  // The exit status (128 + the signal for one ended by a signal), or nothing
  // if it is still running when the limit has passed.
  std::optional<int> wait_exit(std::chrono::milliseconds limit);
  const std::string& standard_output();
  const std::string& standard_error();
  // The processor time (user and system) it used, once it has ended.
  double cpu_seconds() const { return cpu_seconds_; }

 private:
  void drain();
  void collect();

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  std::string output_;
  std::string error_output_;
  std::optional<int> status_;
  double cpu_seconds_ = 0;
};

}  // namespace tally::e2e
