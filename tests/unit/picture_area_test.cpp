// Rectangles of pixels and where the 4:3 picture lies in a surface, for the
// window and the terminal alike.
#include "graphics/picture_area.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(PicturePlace, LargestFourByThreeCentred) {
  const struct {
    int width, height;
    PixelArea expected;
  } cases[] = {
      {1280, 960, {0, 0, 1280, 960}},
      {800, 600, {0, 0, 800, 600}},
      {1000, 500, {167, 0, 666, 500}},  // wide: black bars left and right
      {640, 800, {0, 160, 640, 480}},   // tall: black bars above and below
  };
  for (const auto& c : cases)
    EXPECT_EQ(picture_place(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST(PixelArea, JoinedAreasHoldBoth) {
  EXPECT_EQ(joined({}, {0, 5, 640, 1}), (PixelArea{0, 5, 640, 1}));
  EXPECT_EQ(joined({0, 5, 640, 1}, {}), (PixelArea{0, 5, 640, 1}));
  EXPECT_EQ(joined({0, 5, 640, 1}, {0, 9, 640, 1}), (PixelArea{0, 5, 640, 5}));
  EXPECT_EQ(joined({30, 0, 1, 200}, {27, 0, 1, 200}), (PixelArea{27, 0, 4, 200}));
}

}  // namespace
}  // namespace tally
