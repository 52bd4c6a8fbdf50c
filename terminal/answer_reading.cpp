/*
 * Waits on one descriptor and passes its bytes on singly, leaving the receiver to decide when
 * enough has come.
 */
#include "terminal/answer_reading.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace tally {

bool read_until_done(int fd, std::chrono::steady_clock::time_point deadline,
                     AwaitedBytes& bytes) {
  using namespace std::chrono;
  // The time left is worked out afresh each round, so interruptions and silences cannot stretch
  // the deadline.
  for (;;) {
    // steady_clock is the monotonic clock read by clock_gettime, which a
    // handler may call.
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    constexpr long long longest_poll_ms = 60'000;
    long long wait = left < longest_poll_ms ? left : longest_poll_ms;
    const long long patience = bytes.patience().count();
    // With 50 ms of patience and 200 ms left, poll waits 50 and a timeout counts as silence, not
    // as the deadline.
    const bool patience_first = patience >= 0 && patience < wait;
    if (patience_first) wait = patience;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(wait));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && patience_first) {
      if (bytes.silence()) return true;
      continue;
    }
    if (ready <= 0) return false;
    char byte = 0;
    const ssize_t count = ::read(fd, &byte, 1);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count != 1) return false;
    if (bytes.take(byte)) return true;
  }
}

}  // namespace tally
