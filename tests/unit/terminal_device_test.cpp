// The terminal device's own resources: whatever it opens for its life
// (the wake pipe of the signal handlers, the controlling terminal) is
// closed again when it goes.
#include <dirent.h>
#include <gtest/gtest.h>

#include "terminal/terminal_device.h"

namespace tally {
namespace {

int open_descriptors() {
  DIR* directory = ::opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(directory))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(directory);
  return count;
}

TEST(TerminalDeviceTest, EachDeviceClosesEveryDescriptorItOpened) {
  const int before = open_descriptors();
  ASSERT_GT(before, 0);
  // Never taken: the test's own terminal, if it has one, is left alone.
  for (int device = 0; device < 3; ++device) {
    TerminalDevice terminal(TerminalStart::when_asked);
  }
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace tally
