/*
 * Draws lines on an in-memory graphics screen and reads the pixels back to check clipping,
 * rounding, colour mapping, errors and the palette. A typical test opens or paints a screen, draws
 * on it, and lets changed_pixels reduce the 640 by 200 pixels to a count, a bounding rectangle and
 * a colour. Errors are caught and turned into their number, with 0 for a line that was accepted. A
 * screen must be opened before it is drawn on, and no screen is shared between tests.
 */
#include "graphics/graphics_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/stop.h"
#include "tests/support/pc_colours.h"

namespace tally {
namespace {

// Returns 0 when the line is accepted, even if it is clipped away entirely. The screen is passed
// by reference so that the caller can inspect it after a stop.
int stop_number_of(GraphicsScreen& screen, float x1, float y1, float x2, float y2,
                   std::int16_t colour) {
  try {
    screen.draw_line(x1, y1, x2, y2, colour);
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::run_time_error);
    return stop.error_number;
  }
  return 0;
}

// Every pixel in one colour, painted row by row from the screen's edges.
GraphicsScreen screen_in(int colour) {
  // Painting relies on draw_line itself. The colour should be 0 to 15: a higher one may be stored
  // as another number, and changed_pixels would then count the whole screen as changed.
  GraphicsScreen screen;
  screen.open();
  for (int y = 0; y < 200; ++y)
    screen.draw_line(0, static_cast<float>(y), 639, static_cast<float>(y),
                     static_cast<std::int16_t>(colour));
  return screen;
}

// The pixels that differ from the background, as a rectangle (or none).
struct Changed {
  int count = 0;
  // The bounds start outside the screen on the opposite sides, so the first differing pixel
  // replaces all four. If nothing differs, right stays less than left.
  int left = 640, right = -1, top = 200, bottom = -1;
  int colour = -1;
  bool one_colour = true;
};

Changed changed_pixels(const GraphicsScreen& screen, int background) {
  Changed changed;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      const int colour = screen.pixel(x, y);
      // A line drawn in the background's own colour cannot be seen here, which is why the case
      // that paints black uses background 14.
      if (colour == background) continue;
      ++changed.count;
      changed.left = std::min(changed.left, x);
      changed.right = std::max(changed.right, x);
      changed.top = std::min(changed.top, y);
      changed.bottom = std::max(changed.bottom, y);
      // Compares with the previous differing pixel; -1 means there was none yet. Any second colour
      // causes a change somewhere in the scan, so checking neighbours in that order is enough.
      if (changed.colour >= 0 && changed.colour != colour) changed.one_colour = false;
      changed.colour = colour;
    }
  return changed;
}

TEST(GraphicsScreen, OpeningMakesEveryPixelAndTheBorderBlack) {
  GraphicsScreen screen = screen_in(13);
  // Makes sure the paint took effect; otherwise the checks below would also pass on a screen that
  // had been black all along.
  ASSERT_EQ(screen.pixel(320, 100), 13);
  screen.open();
  EXPECT_EQ(changed_pixels(screen, 0).count, 0);
  EXPECT_EQ(screen.border_colour(), 0);
  EXPECT_TRUE(screen.is_open());
}

TEST(GraphicsScreen, DrawingBeforeTheScreenIsOpenIsAnIllegalFunctionCall) {
  GraphicsScreen screen;
  // The same kind of line, running past the right edge to 640, is accepted and clipped on an open
  // screen, so the stop comes from the screen being closed.
  EXPECT_EQ(stop_number_of(screen, 1, 1, 640, 1, 1), 5);
  EXPECT_FALSE(screen.is_open());
}

TEST(GraphicsScreen, ACoordinateWithoutAPixelIsAnIllegalFunctionCall) {
  const float not_a_number = std::numeric_limits<float>::quiet_NaN();
  const float infinite = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float x1, y1, x2, y2;
  } cases[] = {
      {"NaN x1", not_a_number, 5, 10, 5},
      {"NaN y2", 5, 5, 5, not_a_number},
      {"+inf x2", 0, 5, infinite, 5},
      {"-inf y1", 5, -infinite, 5, 10},
  };
  for (const auto& c : cases) {
    GraphicsScreen screen;
    screen.open();
    EXPECT_EQ(stop_number_of(screen, c.x1, c.y1, c.x2, c.y2, 4), 5) << c.name;
    // The stop must come before any pixel is painted, even when the other end of the line is
    // valid.
    EXPECT_EQ(changed_pixels(screen, 0).count, 0) << c.name;
  }
}

// Horizontal, vertical and one-point lines: the rectangle of pixels that take
// the drawn colour; everything else keeps the background.
TEST(GraphicsScreen, DrawsClippedSolidLines) {
  // Coordinates are rounded to the nearest whole number, ties to even, and then clipped: -0.5
  // becomes 0 and is still on the screen. Colours are cut to their low 8 bits, and what exceeds 15
  // becomes 15: 258 gives 2, while -1 gives 255 and so 15.
  const struct {
    const char* name;
    float x1, y1, x2, y2;
    int colour;
    int background;
    int left, top, right, bottom;  // right < left: nothing changes
    int drawn_colour;
  } cases[] = {
      {"row 5 from 1 to 640 stops at 639", 1, 5, 640, 5, 3, 0, 1, 5, 639, 5, 3},
      {"column 7 from 1 to 200 stops at 199", 7, 1, 7, 200, 12, 0, 7, 1, 7, 199, 12},
      {"a line on row 200 draws nothing", 1, 200, 640, 200, 9, 0, 0, 0, -1, 0, 9},
      {"a line on column 640 draws nothing", 640, 1, 640, 200, 9, 0, 0, 0, -1, 0, 9},
      {"colour 0 paints black over any colour", 10, 20, 30, 20, 0, 14, 10, 20, 30, 20, 0},
      {"colour 20 is drawn as 15", 3, 3, 9, 3, 20, 0, 3, 3, 9, 3, 15},
      {"colour 16 is drawn as 15", 3, 3, 9, 3, 16, 0, 3, 3, 9, 3, 15},
      {"colour 15 stays 15", 3, 3, 9, 3, 15, 0, 3, 3, 9, 3, 15},
      {"colour 258 keeps its low 8 bits, 2", 3, 3, 9, 3, 258, 0, 3, 3, 9, 3, 2},
      {"colour -1 has low 8 bits 255, drawn as 15", 3, 3, 9, 3, -1, 0, 3, 3, 9, 3, 15},
      {"right to left", 600, 8, 2, 8, 5, 0, 2, 8, 600, 8, 5},
      {"bottom to top", 9, 150, 9, 10, 6, 0, 9, 10, 9, 150, 6},
      {"a single point", 100, 50, 100, 50, 7, 0, 100, 50, 100, 50, 7},
      {"ties round to even: 2.5 to 2, 6.5 to 6, 3.5 to 4", 2.5f, 3.5f, 6.5f, 3.5f, 4, 0, 2, 4, 6,
       4, 4},
      {"-0.5 rounds to 0, 1.5 to 2", -0.5f, 10, 1.5f, 10, 4, 0, 0, 10, 2, 10, 4},
      {"2.4 rounds to 2, 8.6 to 9", 2.4f, 12.4f, 8.6f, 12.4f, 4, 0, 2, 12, 9, 12, 4},
      {"both ends outside, across", -10, 5, 700, 5, 1, 0, 0, 5, 639, 5, 1},
      {"both ends outside, down", 3, -5, 3, 300, 2, 0, 3, 0, 3, 199, 2},
      {"far outside", -1e30f, 10, 1e30f, 10, 11, 0, 0, 10, 639, 10, 11},
      {"the top row, edge to edge", 0, 0, 639, 0, 10, 0, 0, 0, 639, 0, 10},
      {"the right column, edge to edge", 639, 0, 639, 199, 10, 0, 639, 0, 639, 199, 10},
      {"wholly left", -5, 5, -1, 5, 1, 0, 0, 0, -1, 0, 1},
      {"wholly above", 5, -3, 100, -3, 1, 0, 0, 0, -1, 0, 1},
      {"wholly right", 640, 7, 900, 7, 1, 0, 0, 0, -1, 0, 1},
      {"wholly below", 5, 250, 5, 300, 1, 0, 0, 0, -1, 0, 1},
      {"a point outside", -1, -1, -1, -1, 1, 0, 0, 0, -1, 0, 1},
  };
  for (const auto& c : cases) {
    GraphicsScreen screen = screen_in(c.background);
    screen.draw_line(c.x1, c.y1, c.x2, c.y2, static_cast<std::int16_t>(c.colour));
    const Changed changed = changed_pixels(screen, c.background);
    if (c.right < c.left) {
      EXPECT_EQ(changed.count, 0) << c.name;
      continue;
    }
    // The count must equal the area of the rectangle, which together with the bounds below proves
    // there are no gaps. Row 5 from 1 to 639 gives 639 * 1 = 639 pixels.
    EXPECT_EQ(changed.count, (c.right - c.left + 1) * (c.bottom - c.top + 1)) << c.name;
    EXPECT_EQ(changed.left, c.left) << c.name;
    EXPECT_EQ(changed.right, c.right) << c.name;
    EXPECT_EQ(changed.top, c.top) << c.name;
    EXPECT_EQ(changed.bottom, c.bottom) << c.name;
    EXPECT_TRUE(changed.one_colour) << c.name;
    EXPECT_EQ(changed.colour, c.drawn_colour) << c.name;
  }
}

TEST(GraphicsScreen, EdgeCasesOfTheRowAndColumnSweeps) {
  GraphicsScreen screen = screen_in(0);
  screen.draw_line(1, 5, 640, 5, 3);
  EXPECT_EQ(screen.pixel(0, 5), 0) << "pixel (0, 5) keeps its colour";
  EXPECT_EQ(screen.pixel(1, 5), 3);
  EXPECT_EQ(screen.pixel(639, 5), 3);
  screen.draw_line(7, 1, 7, 200, 12);
  EXPECT_EQ(screen.pixel(7, 0), 0) << "pixel (7, 0) keeps its colour";
  EXPECT_EQ(screen.pixel(7, 1), 12);
  EXPECT_EQ(screen.pixel(7, 199), 12);
  // Row 5 painted this pixel 3 first, and column 7 then crossed it with 12.
  EXPECT_EQ(screen.pixel(7, 5), 12) << "the later line covers the crossing";
}

TEST(GraphicsScreen, SlopedLinesStayOnTheirDiagonal) {
  GraphicsScreen screen = screen_in(0);
  screen.draw_line(-2, -2, 3, 3, 9);
  const Changed changed = changed_pixels(screen, 0);
  // The line has six points, from -2 to 3; the two with negative coordinates are clipped, leaving
  // (0, 0) to (3, 3).
  EXPECT_EQ(changed.count, 4);
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(screen.pixel(i, i), 9) << i;
}

TEST(GraphicsScreen, PaletteIsTheRgbiSetWithBrown) {
  for (int number = 0; number < graphics_colours; ++number) {
    const Rgb& rgb = graphics_palette[static_cast<std::size_t>(number)];
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((e2e::Pixel{rgb.red, rgb.green, rgb.blue}), e2e::pc_screen_colours[number])
        << "colour " << number;
  }
}

}  // namespace
}  // namespace tally
