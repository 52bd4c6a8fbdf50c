/*
 * Starts a child over pipes and polls it without blocking. The constructor forks and executes the
 * program, keeping the parent's pipe ends. From then on nothing runs in the background: output is
 * gathered and the exit noticed only when the caller asks, through drain() and collect(). Once the
 * child has been reaped, its status is cached in status_, which the later calls and the destructor
 * rely on.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <utility>

extern char** environ;

namespace tally::e2e {

using namespace std::chrono_literals;

std::vector<std::string> display_environment(const std::vector<std::string>& extra,
                                             const std::vector<std::string>& also_without) {
  // The "=" ends each name so that the prefix test matches whole names: "DISPLAY=" drops
  // DISPLAY=:0 but keeps DISPLAY_X=1.
  std::vector<std::string> dropped{"DISPLAY=", "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=", "XAUTHORITY="};
  for (const std::string& name : also_without) dropped.push_back(name + "=");
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    bool drop = false;
    for (const std::string& name : dropped)
      if (variable.rfind(name, 0) == 0) drop = true;
    if (!drop) environment.push_back(variable);
  }
  // Added after the filtering, so extra may itself set a DISPLAY.
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const ChildStart& start) {
  int in_pipe[2];
  int out_pipe[2];
  int error_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(error_pipe, O_CLOEXEC) != 0)
    return;
  // execve takes arrays of mutable char pointers ended by a null. The copies own those bytes and
  // must outlive the fork.
  std::vector<std::string> env = environment;
  std::vector<char*> env_pointers;
  for (std::string& variable : env) env_pointers.push_back(variable.data());
  env_pointers.push_back(nullptr);
  std::vector<std::string> args = arguments;
  std::vector<char*> arg_pointers;
  for (std::string& argument : args) arg_pointers.push_back(argument.data());
  arg_pointers.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    if (start.stdin_path != nullptr)
      ::dup2(::open(start.stdin_path, O_RDONLY), STDIN_FILENO);
    else
      ::dup2(in_pipe[0], STDIN_FILENO);
    if (start.stdout_path != nullptr)
      ::dup2(::open(start.stdout_path, O_WRONLY), STDOUT_FILENO);
    else
      ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(error_pipe[1], STDERR_FILENO);
    // Clears close-on-exec, which would otherwise close the descriptor at execve. The pipes'
    // original ends keep the flag, while dup2's copies do not carry it. A failed execve shows up
    // as exit status 127, with started() still true.
    if (start.kept_fd >= 0) ::fcntl(start.kept_fd, F_SETFD, 0);
    ::execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(error_pipe[1]);
  stdin_ = in_pipe[1];
  stdout_ = out_pipe[0];
  stderr_ = error_pipe[0];
  ::fcntl(stdout_, F_SETFL, O_NONBLOCK);
  ::fcntl(stderr_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  // A set status_ means the child is already reaped, and its pid may by then belong to another
  // process.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (stdin_ >= 0) ::close(stdin_);
  if (stdout_ >= 0) ::close(stdout_);
  if (stderr_ >= 0) ::close(stderr_);
}

void ChildProcess::send(const std::string& bytes) {
  if (stdin_ >= 0) [[maybe_unused]] auto ignored = ::write(stdin_, bytes.data(), bytes.size());
}

bool ChildProcess::running() {
  collect();
  return !status_.has_value();
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    collect();
    if (status_) return status_;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

const std::string& ChildProcess::standard_output() {
  drain();
  return output_;
}

const std::string& ChildProcess::standard_error() {
  drain();
  return error_output_;
}

void ChildProcess::drain() {
  char buffer[4096];
  // Both descriptors are non-blocking, so a read of zero or less means end of file, an error or
  // simply nothing to read yet.
  for (const auto& [fd, output] : {std::pair{stdout_, &output_}, std::pair{stderr_, &error_output_}})
    for (;;) {
      const ssize_t count = ::read(fd, buffer, sizeof buffer);
      if (count <= 0) break;
      output->append(buffer, static_cast<std::size_t>(count));
    }
}

void ChildProcess::collect() {
  // Emptying the pipes on every poll keeps a child with much output from blocking on a full pipe
  // and never exiting.
  drain();
  if (status_ || pid_ <= 0) return;
  int status = 0;
  rusage usage{};
  if (::wait4(pid_, &status, WNOHANG, &usage) != pid_) return;
  // A child ended by SIGKILL (9) gives 128 + 9 = 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  cpu_seconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace tally::e2e
