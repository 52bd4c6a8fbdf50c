// raysweep's cost while it sweeps under Xvfb: CPU time of the program and of
// the X server per second of sweeping, frames presented per sweep, and how
// long a sweep takes (the pace aims at one second); once as raysweep runs,
// presenting only the rows or columns drawn since the last frame, and once
// with every frame presented whole, as it did before. A small harness rather
// than a Google Benchmark loop: the figures are those of whole runs of the
// real program.
//
//   build/bench_raysweep [seconds]     (default 8.4: two full cycles each)
//
// Its counting build reports what the window showed through RAYSWEEP_COUNTERS=FILE.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/xvfb.h"

namespace {

// Lines of one cycle of four sweeps: 200 rows, 640 columns, and back.
constexpr double lines_per_sweep = (200 + 640 + 200 + 640) / 4.0;

// CPU time a running process has used so far, from /proc/<pid>/stat.
double cpu_seconds_of(pid_t process) {
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t after_name = stat.rfind(')');
  if (after_name == std::string::npos) return 0;
  // Fields from the state on: state is field 3, utime 14, stime 15.
  std::istringstream fields(stat.substr(after_name + 1));
  std::string field;
  double ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number)
    if (number >= 14) ticks += std::atof(field.c_str());
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Measure {
  bool ended_in_order = false;
  double wall = 0;         // seconds
  double program_cpu = 0;  // seconds
  double server_cpu = 0;   // seconds
  double frames_per_sweep = 0;
  double seconds_per_sweep = 0;
  double program_share() const { return 100.0 * program_cpu / wall; }
  double server_share() const { return 100.0 * server_cpu / wall; }
};

// One run of the counting build in the X server's display, ended by a space
// after the time.
Measure measure(const std::string& display, pid_t server, double sweep_seconds,
                const std::vector<std::string>& arguments) {
  Measure result;
  char counters_path[] = "/tmp/raysweep-counters-XXXXXX";
  const int counters_fd = ::mkstemp(counters_path);
  if (counters_fd >= 0) ::close(counters_fd);

  std::vector<std::string> command{RAYSWEEP_COUNTING_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const double server_before = cpu_seconds_of(server);
  const auto started = std::chrono::steady_clock::now();
  tally::e2e::ChildProcess raysweep(
      command,
      tally::e2e::display_environment({"DISPLAY=" + display, std::string("RAYSWEEP_COUNTERS=") + counters_path}));
  std::this_thread::sleep_for(std::chrono::duration<double>(sweep_seconds));
  raysweep.send(" ");
  const std::optional<int> status = raysweep.wait_exit(std::chrono::seconds(30));
  result.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  result.server_cpu = cpu_seconds_of(server) - server_before;
  result.program_cpu = raysweep.cpu_seconds();
  result.ended_in_order = status == 0;

  std::map<std::string, double> counters;
  std::ifstream file(counters_path);
  std::string name;
  double value = 0;
  while (file >> name >> value) counters[name] = value;
  ::unlink(counters_path);
  const double sweeps = counters["lines"] / lines_per_sweep;
  if (sweeps > 0) {
    result.frames_per_sweep = counters["frames"] / sweeps;
    result.seconds_per_sweep = counters["seconds"] / sweeps;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const double sweep_seconds = argc > 1 ? std::atof(argv[1]) : 8.4;
  const tally::e2e::XvfbServer server;
  const std::string& display = server.display();
  if (display.empty()) {
    std::fprintf(stderr, "bench_raysweep: Xvfb did not start\n");
    return 1;
  }
  const Measure changed = measure(display, server.pid(), sweep_seconds, {});
  const Measure whole = measure(display, server.pid(), sweep_seconds, {"--whole-frames"});

  std::printf("raysweep under Xvfb (1280 x 960 window), %.1f s of sweeping each way\n", sweep_seconds);
  std::printf("%-28s %9s %9s %9s %13s %10s\n", "each frame presents", "raysweep", "X server",
              "together", "frames/sweep", "s/sweep");
  const auto row = [](const char* name, const Measure& m) {
    std::printf("%-28s %8.2f%% %8.2f%% %8.2f%% %13.1f %10.3f%s\n", name, m.program_share(),
                m.server_share(), m.program_share() + m.server_share(), m.frames_per_sweep,
                m.seconds_per_sweep, m.ended_in_order ? "" : "  (did not end in order)");
  };
  row("the changed rows or columns", changed);
  row("the whole window (before)", whole);
  const bool goal_met =
      changed.program_share() + changed.server_share() <= 3.0 && changed.frames_per_sweep >= 50;
  std::printf("goal, at most 3 %% of a core together with at least 50 frames per sweep: %s\n",
              goal_met ? "met" : "missed");
  return changed.ended_in_order && whole.ended_in_order ? 0 : 1;
}
