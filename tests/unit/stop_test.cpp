/*
 * Checks how a stop is worded, addressed and turned into an exit status. The error line joins the
 * message, the module name and an address, and the address itself is built from a source location.
 * The stops are raised as exceptions, so a helper catches each one and hands it back for its kind
 * and status to be compared.
 */
#include "base/stop.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// Takes a plain function pointer, so only lambdas without captures can be passed. When nothing is
// thrown, the recorded failure is what reveals it, since the default stop returned lets the
// caller's checks run on.
ProgramStop caught(void (*raise_it)()) {
  try {
    raise_it();
  } catch (const ProgramStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "no stop";
  return {};
}

// The name is padded to eight characters: 19 for "Overflow in module ", 8 for the name, 12 for "
// at address " and 9 for the address make 48.
TEST(ErrorLine, OverflowInTm4IsFortyEightCharacters) {
  const std::string line = error_line(6, "TM4", "1A2B:00FF");
  EXPECT_EQ(line, "Overflow in module TM4      at address 1A2B:00FF");
  EXPECT_EQ(line.size(), 48u);
  EXPECT_EQ(line.find("TM4      at"), 19u) << "six spaces between TM4 and at";
}

TEST(ErrorLine, MessagesOfEveryErrorNumber) {
  const struct {
    int number;
    const char* message;
  } cases[] = {{5, "Illegal function call"},
               {6, "Overflow"},
               {11, "Division by zero"},
               {13, "Type mismatch"},
               {62, "Input past end of file"}};
  for (const auto& c : cases) {
    EXPECT_EQ(error_message(c.number), c.message);
    EXPECT_EQ(error_line(c.number, "RAYSWEEP", "0000:0001"),
              std::string(c.message) + " in module RAYSWEEP at address 0000:0001");
  }
}

TEST(FailingStepAddress, NamesTheFileAndLineInHexadecimal) {
  const auto here = std::source_location::current();
  const std::string address = failing_step_address(here);
  ASSERT_EQ(address.size(), 9u);
  EXPECT_EQ(address[4], ':');
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u})
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(address[i])) &&
                !std::islower(static_cast<unsigned char>(address[i])))
        << address;
  // Four digits and the terminating null; a line number above FFFF would be cut short here.
  char line[5];
  std::snprintf(line, sizeof line, "%04X", here.line());
  EXPECT_EQ(address.substr(5), line);
  // Must stay on a different source line from the first location, or the two addresses would be
  // equal.
  const auto next = std::source_location::current();
  EXPECT_EQ(failing_step_address(next).substr(0, 4), address.substr(0, 4)) << "same file";
  EXPECT_NE(failing_step_address(next), address) << "another line";
}

// A run-time error exits with its own error number, while a break exits with 130 although it
// carries no error number.
TEST(Stops, CarryTheirKindAndExitStatus) {
  const ProgramStop end = caught([] { end_program(); });
  EXPECT_EQ(end.kind, StopKind::orderly_end);
  EXPECT_EQ(exit_status(end), 0);
  const ProgramStop error = caught([] { error_stop(overflow); });
  EXPECT_EQ(error.kind, StopKind::run_time_error);
  EXPECT_EQ(error.error_number, 6);
  EXPECT_EQ(exit_status(error), 6);
  const ProgramStop stopped = caught([] { break_stop(); });
  EXPECT_EQ(stopped.kind, StopKind::break_key);
  EXPECT_EQ(exit_status(stopped), 130);
}

}  // namespace
}  // namespace tally
