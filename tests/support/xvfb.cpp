#include "tests/support/xvfb.h"

#include <poll.h>
#include <unistd.h>

namespace tally::e2e {

std::string xvfb_path() {
  for (const char* candidate : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
    if (::access(candidate, X_OK) == 0) return candidate;
  return "Xvfb";
}

std::string read_xvfb_display(int ready_fd, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  std::string number;
  pollfd watched{ready_fd, POLLIN, 0};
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

}  // namespace tally::e2e
