// The one loop that reads a terminal's answers: a byte at a time, so that
// nothing after the last answer it waits for is taken (what follows is keys
// for whoever reads next, or the shell's once the program is over), and
// only with calls a signal handler may make, so that a way out by signal
// reads the answers still due with it too.
#pragma once

#include <chrono>

namespace tally {

// Whoever takes the bytes read, one at a time: true once it has had all it
// waits for. Its take must be async-signal-safe where a handler reads.
class AwaitedBytes {
 public:
  virtual bool take(char byte) = 0;
  // How long it lets the terminal fall silent before it is told (a reader
  // settles a lone ESC then); negative: as long as the wait lasts.
  virtual std::chrono::milliseconds patience() const { return std::chrono::milliseconds(-1); }
  // Nothing came for its patience: true once it has had all it waits for.
  virtual bool silence() { return false; }

 protected:
  ~AwaitedBytes() = default;
};

// Reads fd until bytes.take (or bytes.silence, after a silence of its
// patience) says it is done, the deadline has passed, or fd ends or fails;
// true when done. A signal's interruption is waited past.
// Async-signal-safe (poll, read and the monotonic clock alone).
bool read_until_done(int fd, std::chrono::steady_clock::time_point deadline,
                     AwaitedBytes& bytes);

}  // namespace tally
