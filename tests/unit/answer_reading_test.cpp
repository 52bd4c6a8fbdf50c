// The one loop that reads a terminal's answers: it stops right after what it
// waits for (the rest stays to be read), at its deadline, at the end of
// the input, and when a reader's patience runs out.
#include "terminal/answer_reading.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "vt/terminal_answers.h"

namespace tally {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Pipe {
  Pipe() {
    if (::pipe2(ends, O_CLOEXEC) != 0) ends[0] = ends[1] = -1;
  }
  ~Pipe() {
    for (const int end : ends)
      if (end >= 0) ::close(end);
  }
  void write(const std::string& bytes) const {
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writing() {
    ::close(ends[1]);
    ends[1] = -1;
  }
  std::string left() const {
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string bytes;
    char buffer[256];
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(count));
    return bytes;
  }
  int ends[2] = {-1, -1};
};

// Up to the DA1 answer, as a way out by signal reads; the bytes kept.
struct UpToDeviceAttributes final : AwaitedBytes {
  bool take(char byte) override {
    taken += byte;
    return end.take(byte);
  }
  std::chrono::milliseconds patience() const override { return patience_ms; }
  bool silence() override {
    ++silences;
    return silences >= done_after_silences;
  }
  DeviceAttributesEnd end;
  std::string taken;
  std::chrono::milliseconds patience_ms{-1};
  int silences = 0;
  int done_after_silences = 1;
};

TEST(ReadUntilDone, StopsRightAfterWhatItWaitsFor) {
  Pipe pipe;
  pipe.write("\x1bP1$r2 q\x1b\\\x1b[?62;22c typed for the shell");
  UpToDeviceAttributes bytes;
  EXPECT_TRUE(read_until_done(pipe.ends[0], Clock::now() + 5s, bytes));
  EXPECT_EQ(bytes.taken, "\x1bP1$r2 q\x1b\\\x1b[?62;22c");
  EXPECT_EQ(pipe.left(), " typed for the shell");
}

TEST(ReadUntilDone, GivesUpAtTheDeadlineOrTheEndOfTheInput) {
  {
    Pipe pipe;
    pipe.write("\x1b[?62;2");
    UpToDeviceAttributes bytes;
    const auto started = Clock::now();
    EXPECT_FALSE(read_until_done(pipe.ends[0], started + 100ms, bytes));
    EXPECT_GE(Clock::now() - started, 100ms);
    EXPECT_LT(Clock::now() - started, 2s);
    EXPECT_EQ(bytes.taken, "\x1b[?62;2");
  }
  {
    Pipe pipe;
    pipe.write("\x1b[?62");
    pipe.close_writing();
    UpToDeviceAttributes bytes;
    const auto started = Clock::now();
    EXPECT_FALSE(read_until_done(pipe.ends[0], started + 5s, bytes));
    EXPECT_LT(Clock::now() - started, 2s) << "the end of the input is no wait";
  }
}

TEST(ReadUntilDone, TellsTheReaderOfASilenceAsLongAsItsPatience) {
  Pipe pipe;
  pipe.write("\x1b");
  UpToDeviceAttributes bytes;
  bytes.patience_ms = 30ms;
  bytes.done_after_silences = 2;
  const auto started = Clock::now();
  EXPECT_TRUE(read_until_done(pipe.ends[0], started + 5s, bytes));
  EXPECT_EQ(bytes.silences, 2);
  EXPECT_GE(Clock::now() - started, 60ms);
  EXPECT_LT(Clock::now() - started, 2s);
}

}  // namespace
}  // namespace tally
