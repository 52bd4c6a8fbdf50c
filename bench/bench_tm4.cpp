// tm4 on a pseudo-terminal, measured as a user would feel it:
//   - CPU time and bytes sent per second while the menu loop sits idle;
//   - the time from a key to the finished screen update, for "6" (the
//     highlight moves) and for each result screen;
//   - the title's small frame animation as the terminal shows it (frames
//     seen and the time from the first to the last), and the whole title
//     to quit run headless, which is not paced;
//   - at the quit prompt, 100 wrong keys and N typed at once: the time to
//     the menu's status line (the tones do not hold the prompt up);
//   - over a line read at 300 bytes a second: the time to the title's
//     prompt, and from the space bar to the finished menu (the work area's
//     40-frame animation between), with the bytes sent meanwhile.
// Run: build/bench_tm4 [seconds of idle measurement, default 3]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/title_frame.h"

using namespace std::chrono;
using tally::e2e::PtyTerminal;

namespace {

// User plus system CPU time of a process, in seconds.
double cpu_seconds(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = content.rfind(')');
  std::istringstream fields(content.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) ticks += std::stod(field);
    if (index == 15) break;
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Milliseconds from typing the key until the condition holds on the screen.
double time_key(PtyTerminal& terminal, const std::string& key, const std::function<bool()>& done) {
  const auto start = steady_clock::now();
  terminal.type(key);
  while (!done()) {
    terminal.pump(milliseconds(1));
    if (steady_clock::now() - start > seconds(5)) return -1;
  }
  return duration<double, std::milli>(steady_clock::now() - start).count();
}

// The start and the space bar over a slow line (bytes a second).
void slow_line(std::size_t rate) {
  PtyTerminal terminal;
  terminal.spawn(TM4_PATH);
  terminal.limit_reading(rate);
  const auto start = steady_clock::now();
  if (!terminal.wait_for_text(23, 28, "Press SpaceBar to begin.", seconds(120))) {
    std::puts("tm4 did not show its title over the slow line");
    return;
  }
  const double title = duration<double>(steady_clock::now() - start).count();
  const auto title_bytes = terminal.bytes_received();
  terminal.settle(milliseconds(500));
  const auto before = terminal.bytes_received();
  const auto space = steady_clock::now();
  terminal.type(" ");
  // The menu bar, the product name and the frame's last corner (the
  // presenter sends rows from the top).
  const bool finished = terminal.wait_until(
      [&] {
        return terminal.row_text(3, 61, 70) == " [*]      " &&
               terminal.row_text(1, 32, 47) == "Tallymancer 4.00" && terminal.row_text(20, 80, 80) == "\u2518";
      },
      seconds(120));
  if (!finished) {
    std::puts("tm4 did not reach its menu over the slow line");
    return;
  }
  std::printf("at %zu bytes/s: the title's prompt after %.1f s (%llu bytes), the menu %.1f s after "
              "the space bar (%llu bytes)\n",
              rate, title, static_cast<unsigned long long>(title_bytes),
              duration<double>(steady_clock::now() - space).count(),
              static_cast<unsigned long long>(terminal.bytes_received() - before));
  terminal.limit_reading(0);
  terminal.type("qy");
  terminal.wait_exit();
}

}  // namespace

int main(int argc, char** argv) {
  const double idle_seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  PtyTerminal terminal;
  // The small frame as it grows: each new width shown whole, and when.
  int widths_seen = 0;
  int last_width = -1;
  steady_clock::time_point first_frame{};
  steady_clock::time_point last_frame{};
  bool prompt = false;
  terminal.observe_each_byte([&] {
    if (prompt || (prompt = tally::e2e::title_prompt_shown(terminal))) return;
    const int width = tally::e2e::whole_small_frame_width(terminal);
    if (width < 0 || width == last_width) return;
    last_width = width;
    ++widths_seen;
    last_frame = steady_clock::now();
    if (widths_seen == 1) first_frame = last_frame;
  });
  terminal.spawn(TM4_PATH);
  if (!terminal.wait_for_text(23, 28, "Press SpaceBar to begin.")) {
    std::puts("tm4 did not show its title");
    return 1;
  }
  terminal.observe_each_byte({});
  std::printf("title animation on the terminal: %d whole frames seen, %.0f ms from the first to "
              "the last\n",
              widths_seen, duration<double, std::milli>(last_frame - first_frame).count());
  terminal.type(" ");
  if (!terminal.wait_for_text(3, 61, " [*]      ")) {
    std::puts("tm4 did not reach its menu");
    return 1;
  }
  terminal.settle();

  const double cpu_before = cpu_seconds(terminal.child_pid());
  const auto bytes_before = terminal.bytes_received();
  const auto idle_start = steady_clock::now();
  while (duration<double>(steady_clock::now() - idle_start).count() < idle_seconds)
    terminal.pump(milliseconds(50));
  const double idle = duration<double>(steady_clock::now() - idle_start).count();
  const double cpu = cpu_seconds(terminal.child_pid()) - cpu_before;
  std::printf("idle menu loop: %.3f %% of a core, %.1f bytes/s over %.1f s\n",
              100.0 * cpu / idle, static_cast<double>(terminal.bytes_received() - bytes_before) / idle,
              idle);

  struct Step {
    const char* name;
    std::string key;
    std::function<bool()> done;
  };
  // Algebra first: it puts the highlight on item 1, where "6" and "4" start.
  const std::vector<Step> steps = {
      {"Algebra", "a", [&] { return terminal.row_text(12, 10, 20) == "Base of Nat"; }},
      {"\"6\" (highlight to Bases)", "6",
       [&] { return terminal.cell(2, 21).background == 1 && terminal.cell(2, 11).background == 0; }},
      {"\"4\" (highlight back)", "4", [&] { return terminal.cell(2, 11).background == 1; }},
      {"Bases", "b", [&] { return terminal.row_text(9, 10, 15) == "Octal:"; }},
      {"Roots", "r", [&] { return terminal.row_text(14, 10, 19) == " 0 ^ 5:   "; }},
      {"Trig", "t", [&] { return terminal.row_text(15, 23, 30) == "Degrees:"; }},
  };

  for (int round = 0; round < 5; ++round) {
    for (const Step& step : steps) {
      const double ms = time_key(terminal, step.key, step.done);
      if (round == 4) std::printf("key to finished screen, %-26s %.2f ms\n", step.name, ms);
      terminal.settle(milliseconds(30));
    }
  }
  terminal.type("q");
  terminal.wait_for_text(23, 30, " End Program (Y/N)?");
  terminal.settle();
  const double answered = time_key(terminal, std::string(100, 'x') + "n", [&] {
    return terminal.row_text(23, 30, 48) == " 0" + std::string(17, ' ');
  });
  std::printf("quit prompt: N after 100 wrong keys answered in %.1f ms\n", answered);
  terminal.settle(milliseconds(2000));  // the tones kept play out
  terminal.type("qy");
  terminal.wait_exit();

  // Headless (no terminal, keys from a pipe): nothing is paced.
  const auto headless_start = steady_clock::now();
  const tally::e2e::HeadlessRun run = tally::e2e::run_headless(TM4_PATH, " qy");
  std::printf("headless run, title to quit: %.1f ms (exit status %d)\n",
              duration<double, std::milli>(steady_clock::now() - headless_start).count(),
              run.exit_status.value_or(-1));
  slow_line(300);
  return 0;
}
