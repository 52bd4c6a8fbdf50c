// raysweep drawing in a terminal: bytes per second sent to the terminal and
// CPU time of the program per second, for each way of drawing (kitty
// graphics, sixel, coloured cells), on terminals of 80 x 25 and 200 x 60
// cells of 8 x 16 pixels. The program runs on a pseudo-terminal whose other
// side answers the start-up queries as such a terminal would.
//
//   build/bench_raysweep_terminal [seconds]     (default 4.2: one cycle)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/support/graphics_decoders.h"
#include "tests/support/pty_terminal.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// User and system CPU time of a process so far, in seconds.
double cpu_seconds(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  const auto name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::strtoull(field.c_str(), nullptr, 10);
    if (index == 15) {
      system = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

enum class Way { kitty, sixel, cells };

void measure(Way way, int rows, int columns, double seconds) {
  constexpr int cell_width = 8, cell_height = 16;
  tally::e2e::PtyTerminal terminal(rows, columns, columns * cell_width, rows * cell_height);
  if (way != Way::cells)
    terminal.answer_queries_with([way](std::string_view output) {
      return tally::e2e::answer_queries_as(way == Way::kitty, output);
    });
  tally::e2e::SpawnOptions options;
  options.arguments = {"--terminal"};
  terminal.spawn(RAYSWEEP_PATH, options);
  // Past the start-up and the first paint.
  for (const auto until = Clock::now() + 500ms; Clock::now() < until;) terminal.pump(10ms);
  const std::uint64_t bytes_before = terminal.bytes_received();
  const double cpu_before = cpu_seconds(terminal.child_pid());
  const auto start = Clock::now();
  for (const auto until = start + std::chrono::duration<double>(seconds); Clock::now() < until;)
    terminal.pump(10ms);
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = cpu_seconds(terminal.child_pid()) - cpu_before;
  const double bytes = static_cast<double>(terminal.bytes_received() - bytes_before);
  terminal.type(" ");
  const auto status = terminal.wait_exit(5s);
  const char* name = way == Way::kitty ? "kitty" : way == Way::sixel ? "sixel" : "cells";
  std::printf("| %-5s | %3d x %-2d | %10.0f | %6.1f %% | %s |\n", name, columns, rows, bytes / elapsed,
              100.0 * cpu / elapsed, status == 0 ? "ended by the space bar" : "did not end");
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.2;
  std::printf("raysweep in a terminal, %.1f s each (cells of 8 x 16 pixels)\n\n", seconds);
  std::printf("| way   | terminal | bytes/s    | CPU      | end |\n|---|---|---|---|---|\n");
  for (const Way way : {Way::kitty, Way::sixel, Way::cells})
    for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{60, 200}})
      measure(way, rows, columns, seconds);
}
