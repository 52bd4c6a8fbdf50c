// An X server of the tests' own (Xvfb), for raysweep's tests and benchmark.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace tally::e2e {

// Where Xvfb is installed ("Xvfb" for a search of PATH if in neither place).
std::string xvfb_path();

// An X server on a display number it picks itself (-displayfd tells which
// once it is ready), ended with the object.
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen = "1280x1024x24");
  // The display's name (":N"), or empty if the server did not start in time.
  const std::string& display() const { return display_; }
  pid_t pid() const { return server_ ? server_->pid() : -1; }
  // The server goes away at once, as when it is killed.
  void kill() { server_.reset(); }

 private:
  std::optional<ChildProcess> server_;
  std::string display_;
};

}  // namespace tally::e2e
