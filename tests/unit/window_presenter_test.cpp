// raysweep's window: the size it opens at, and the screen pixels a line
// can change, which the next frame shows again.
#include "window/window_presenter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tally {
namespace {

TEST(WindowSize, LargestFourByThreeUpTo1280x960ThatFits) {
  const struct {
    int room_width, room_height;
    WindowSize expected;
  } cases[] = {
      {1920, 1080, {1280, 960}},  // room to spare: never above 1280 x 960
      {1280, 1024, {1280, 960}},
      {1280, 960, {1280, 960}},
      {800, 600, {800, 600}},
      {1366, 768 - 32, {980, 735}},   // a laptop's screen less a panel
      {1024, 700, {932, 699}},
      {640, 1000, {640, 480}},        // narrow: the width decides
      {802, 603, {800, 600}},         // odd sizes: whole 4:3 steps inside
  };
  for (const auto& c : cases) {
    const WindowSize size = window_size_for(c.room_width, c.room_height);
    const std::string name = std::to_string(c.room_width) + " x " + std::to_string(c.room_height);
    EXPECT_EQ(size, c.expected) << name << " gave " << size.width << " x " << size.height;
    EXPECT_EQ(size.width * 3, size.height * 4) << name;
    EXPECT_LE(size.width, c.room_width) << name;
    EXPECT_LE(size.height, c.room_height) << name;
  }
}

TEST(AreaOfLine, TheRowOrColumnAcrossTheScreen) {
  const float not_a_number = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    LineDrawn line;
    PixelArea expected;
  } cases[] = {
      {"row 1", {1, 1, 1, LineDirection::horizontal}, {0, 1, 640, 1}},
      {"row 199", {1, 199, 1, LineDirection::horizontal}, {0, 199, 640, 1}},
      {"row 200 is off the screen", {1, 200, 1, LineDirection::horizontal}, {}},
      {"column 1", {2, 1, 2, LineDirection::vertical}, {1, 0, 1, 200}},
      {"column 639", {2, 639, 2, LineDirection::vertical}, {639, 0, 1, 200}},
      {"column 640 is off the screen", {2, 640, 2, LineDirection::vertical}, {}},
      {"between rows 7 and 8", {3, 7.5f, 3, LineDirection::horizontal}, {0, 7, 640, 2}},
      {"no number", {3, not_a_number, 3, LineDirection::horizontal}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(area_of_line(c.line), c.expected) << c.name;
}

}  // namespace
}  // namespace tally
