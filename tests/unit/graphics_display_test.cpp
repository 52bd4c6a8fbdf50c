// Opening the graphics screen on a display: where the display cannot show
// it, the program stops with "Illegal function call".
#include "graphics/graphics_display.h"

#include <gtest/gtest.h>

#include "base/stop.h"
#include "graphics/graphics_screen.h"

namespace tally {
namespace {

struct FixedDisplay : GraphicsDisplay {
  explicit FixedDisplay(bool shows) : can_show(shows) {}
  bool open() override { return can_show; }
  void line_drawn(const GraphicsScreen&, const LineDrawn&) override {}
  bool can_show;
};

TEST(OpenGraphicsScreen, ADisplayThatCannotShowItIsAnIllegalFunctionCall) {
  GraphicsScreen screen;
  FixedDisplay no_display(false);
  try {
    open_graphics_screen(screen, no_display);
    ADD_FAILURE() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::run_time_error);
    EXPECT_EQ(stop.error_number, 5);
  }
  EXPECT_FALSE(screen.is_open());

  FixedDisplay display(true);
  open_graphics_screen(screen, display);
  EXPECT_TRUE(screen.is_open());
  // Opened black: no pixel other than colour 0.
  int lit = 0;
  for (int y = 0; y < graphics_height; ++y)
    for (int x = 0; x < graphics_width; ++x) lit += screen.pixel(x, y) != 0;
  EXPECT_EQ(lit, 0);
}

}  // namespace
}  // namespace tally
