/*
 * Starts an Xvfb server and learns its display through a pipe: the server is told the write end's
 * number, and the constructor waits on the read end for a full line, end of file or the time
 * limit. If the pipe cannot be made, no server starts and the display name stays empty.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tally::e2e {

namespace {

// Reads the display number Xvfb writes to its -displayfd pipe once it is
// ready; the display's name (":N"), or empty if none came in time.
std::string read_xvfb_display(int ready_fd, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  std::string number;
  pollfd watched{ready_fd, POLLIN, 0};
  // Reading goes on to the newline because a read may end inside the number, after the 1 of 12,
  // say.
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (::poll(&watched, 1, 100) <= 0) continue;
    char buffer[32];
    const ssize_t count = ::read(ready_fd, buffer, sizeof buffer);
    if (count <= 0) break;
    number.append(buffer, static_cast<std::size_t>(count));
  }
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  return number.empty() ? std::string() : ":" + number;
}

}  // namespace

std::string xvfb_path() {
  for (const char* candidate : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
    if (::access(candidate, X_OK) == 0) return candidate;
  return "Xvfb";
}

XvfbServer::XvfbServer(const std::string& screen) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  server_.emplace(std::vector<std::string>{xvfb_path(), "-displayfd", std::to_string(ready[1]),
                                           "-screen", "0", screen, "-nolisten", "tcp"},
                  display_environment({}), ChildStart{.kept_fd = ready[1]});
  ::close(ready[1]);
  // This process has closed its write end by now, so a server that exits early gives end of file
  // instead of using up the ten seconds.
  display_ = read_xvfb_display(ready[0], std::chrono::seconds(10));
  ::close(ready[0]);
}

}  // namespace tally::e2e
