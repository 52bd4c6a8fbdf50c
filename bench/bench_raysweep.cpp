// raysweep's cost while it sweeps under Xvfb: CPU time of the program per
// second of sweeping, frames presented per sweep, and how long a sweep takes
// (the pace aims at one second). A small harness rather than a Google
// Benchmark loop: the figure is that of a whole run of the real program.
//
//   build/bench_raysweep [seconds]     (default 8.4: two full cycles)
//
// Its counting build reports what the window showed through RAYSWEEP_COUNTERS=FILE.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/xvfb.h"

extern char** environ;

namespace {

// Lines of one cycle of four sweeps: 200 rows, 640 columns, and back.
constexpr double lines_per_sweep = (200 + 640 + 200 + 640) / 4.0;

pid_t start(std::vector<std::string> arguments, const std::vector<std::string>& extra_environment,
            int stdin_fd, int keep_fd) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("SDL_VIDEODRIVER=", 0) == 0) continue;
    environment.push_back(variable);
  }
  environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
  std::vector<char*> env;
  for (auto& variable : environment) env.push_back(variable.data());
  env.push_back(nullptr);
  std::vector<char*> args;
  for (auto& argument : arguments) args.push_back(argument.data());
  args.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // no controlling terminal: nothing paints on this one
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(stdin_fd >= 0 ? stdin_fd : null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    if (keep_fd >= 0) ::fcntl(keep_fd, F_SETFD, 0);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
  }
  return child;
}

std::string start_xvfb(pid_t& server) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return {};
  server = start({tally::e2e::xvfb_path(), "-displayfd", std::to_string(ready[1]), "-screen", "0",
                  "1280x1024x24", "-nolisten", "tcp"},
                 {}, -1, ready[1]);
  ::close(ready[1]);
  const std::string display = tally::e2e::read_xvfb_display(ready[0], std::chrono::seconds(10));
  ::close(ready[0]);
  return display;
}

}  // namespace

int main(int argc, char** argv) {
  const double sweep_seconds = argc > 1 ? std::atof(argv[1]) : 8.4;
  pid_t server = -1;
  const std::string display = start_xvfb(server);
  if (display.empty()) {
    std::fprintf(stderr, "bench_raysweep: Xvfb did not start\n");
    return 1;
  }
  char counters_path[] = "/tmp/raysweep-counters-XXXXXX";
  const int counters_fd = ::mkstemp(counters_path);
  if (counters_fd >= 0) ::close(counters_fd);

  int keys[2];
  if (::pipe2(keys, O_CLOEXEC) != 0) return 1;
  const auto started = std::chrono::steady_clock::now();
  const pid_t raysweep = start({RAYSWEEP_COUNTING_PATH},
                               {"DISPLAY=" + display, std::string("RAYSWEEP_COUNTERS=") + counters_path},
                               keys[0], -1);
  ::close(keys[0]);
  std::this_thread::sleep_for(std::chrono::duration<double>(sweep_seconds));
  [[maybe_unused]] const auto sent = ::write(keys[1], " ", 1);
  int status = 0;
  rusage usage{};
  ::wait4(raysweep, &status, 0, &usage);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
  ::close(keys[1]);
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);

  std::map<std::string, double> counters;
  std::ifstream file(counters_path);
  std::string name;
  double value = 0;
  while (file >> name >> value) counters[name] = value;
  ::unlink(counters_path);

  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const double sweeps = counters["lines"] / lines_per_sweep;
  std::printf("raysweep under Xvfb for %.2f s (exit status %d)\n", wall.count(),
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  std::printf("  CPU time          %.3f s (%.1f %% of one core)\n", cpu, 100.0 * cpu / wall.count());
  std::printf("  lines drawn       %.0f (%.2f sweeps)\n", counters["lines"], sweeps);
  std::printf("  frames presented  %.0f (%.1f per sweep, %.1f per second)\n", counters["frames"],
              sweeps > 0 ? counters["frames"] / sweeps : 0.0,
              counters["seconds"] > 0 ? counters["frames"] / counters["seconds"] : 0.0);
  std::printf("  seconds per sweep %.3f\n", sweeps > 0 ? counters["seconds"] / sweeps : 0.0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
