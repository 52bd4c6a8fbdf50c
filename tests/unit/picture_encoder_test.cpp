// The parts every way of drawing raysweep's picture shares: the 4:3 fit,
// the nearest-neighbour scaling, the canvas of an image protocol with its
// bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vt/terminal_answers.h"
#include "graphics/graphics_screen.h"
#include "picture/picture_encoder.h"

namespace tally {
namespace {

// The unit sizes give the shape of one unit, and fractions are dropped. For 80 x 50 square units
// the height limits: 50 * 4 / 3 gives 66, and (80 - 66) / 2 puts it at x 7. With 12 x 13 units the
// full height measures 50 * 13 = 650, the width 866, which is 72 units of 12, at x 4.
TEST(FitPicture, TheLargest4To3PictureCentred) {
  const struct {
    int width, height, unit_width, unit_height;
    PixelArea expected;
  } cases[] = {
      {80, 50, 1, 1, {7, 0, 66, 50}},          // 80 x 25 cells, two square pixels a cell
      {160, 100, 1, 1, {13, 0, 133, 100}},     // 160 x 50 cells
      {640, 480, 1, 1, {0, 0, 640, 480}},      // exactly 4:3
      {1600, 960, 1, 1, {160, 0, 1280, 960}},  // 200 x 60 cells of 8 x 16
      {100, 300, 1, 1, {0, 112, 100, 75}},     // tall: limited by the width
      {80, 50, 12, 13, {4, 0, 72, 50}},        // xterm's 6 x 13 cells: halves 6 x 6.5
  };
  for (const auto& c : cases)
    EXPECT_EQ(fit_picture(c.width, c.height, c.unit_width, c.unit_height), c.expected)
        << c.width << " x " << c.height;
}

TEST(PictureScaler, EachUnitShowsTheModelPixelUnderItsCentre) {
  GraphicsScreen screen;
  screen.open();
  // Every column its own colour sequence, every row shifted: no two
  // neighbours alike.
  for (int y = 0; y < graphics_height; ++y)
    for (int x = 0; x < graphics_width; x += 1)
      if ((x + y) % 3 == 0)
        screen.draw_line(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x),
                         static_cast<float>(y), static_cast<std::int16_t>((x * 7 + y) % 16));
  const struct {
    PixelArea picture;
    int canvas_width, canvas_height;
  } cases[] = {
      {{0, 0, 640, 200}, 640, 200},
      {{10, 5, 1280, 400}, 1300, 410},
      {{7, 0, 66, 50}, 80, 50},
      {{160, 0, 1280, 960}, 1600, 960},
  };
  for (const auto& c : cases) {
    // The cases cover an unscaled picture, doubling with a border, shrinking and an uneven
    // enlargement. The whole canvas is rendered each time, so the bars around the picture are
    // checked as well.
    const PictureScaler scaler(c.picture, c.canvas_width, c.canvas_height);
    std::vector<std::uint8_t> colours;
    scaler.render(screen.pixels(), {0, 0, c.canvas_width, c.canvas_height}, colours);
    int wrong = 0;
    for (int y = 0; y < c.canvas_height; ++y)
      for (int x = 0; x < c.canvas_width; ++x) {
        const int px = x - c.picture.x;
        const int py = y - c.picture.y;
        // Units outside the picture must come out black, not keep an old value or repeat the
        // picture's edge.
        int expected = black;
        if (px >= 0 && py >= 0 && px < c.picture.width && py < c.picture.height) {
          // Nearest neighbour: the centre of unit px lies at (px + 0.5) / width of the model.
          const int model_x = static_cast<int>((px + 0.5) * graphics_width / c.picture.width);
          // With 50 units for 200 model rows, unit 0 samples 0.5 * 200 / 50 = row 2, not row 0.
          // Without the half unit the picture would be sampled from the edge of each unit.
          const int model_y = static_cast<int>((py + 0.5) * graphics_height / c.picture.height);
          expected = screen.pixel(model_x, model_y);
        }
        // The rendered colours lie row by row, one byte a unit. Wrong units are counted, so that a
        // broken scaler gives one failure for the case instead of up to 1,536,000.
        if (colours[static_cast<std::size_t>(y * c.canvas_width + x)] != expected) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.canvas_width << " x " << c.canvas_height;
  }
}

TEST(PictureScaler, FindsTheUnitsThatShowChangedModelPixels) {
  // Doubled, model column 3 covers picture units 6 and 7, which the picture's x of 10 moves to 16
  // and 17. Rows 5 and 6 cover units 10 to 13.
  const PictureScaler doubled({10, 0, 1280, 400}, 1300, 400);
  EXPECT_EQ(doubled.canvas_area_of({3, 5, 1, 2}), (PixelArea{16, 10, 2, 4}));
  const PictureScaler shrunk({7, 0, 66, 50}, 80, 50);
  // Model row 2 shows on canvas row 0 (its centre samples row 2); row 0 on none.
  EXPECT_EQ(shrunk.canvas_area_of({0, 2, 640, 1}), (PixelArea{7, 0, 66, 1}));
  // Canvas row n samples model row 4n + 2 here, so a change confined to row 0 is not visible and
  // the area to redraw is empty.
  EXPECT_TRUE(shrunk.canvas_area_of({0, 0, 640, 1}).empty());
}

// The newer pixels are passed first, the older ones second. At scale one, canvas row n is model
// row n, and the area is 4 units wide, which is the length each row buffer needs.
TEST(CanvasChange, MarksTheUnitsWhoseModelPixelStayedAsKept) {
  GraphicsScreen before;
  before.open();
  GraphicsScreen now;
  now.open();
  now.draw_line(1, 3, 639, 3, 5);     // row 3 magenta
  before.draw_line(1, 4, 639, 4, 2);  // row 4 green in both
  now.draw_line(1, 4, 639, 4, 2);
  const PictureScaler same_size({0, 0, 640, 200}, 640, 200);
  const CanvasChange change(same_size, now.pixels(), before.pixels(), {0, 0, 4, 200});
  std::vector<std::uint8_t> row(4);
  change.changed_row(3, row.data());
  EXPECT_EQ(row, (std::vector<std::uint8_t>{kept_unit, 5, 5, 5})) << "column 0 is never drawn";
  change.changed_row(4, row.data());
  EXPECT_EQ(row, (std::vector<std::uint8_t>(4, kept_unit)));
  // Unlike changed_row, row gives the colours now shown whether or not they changed, so the black
  // of column 0 appears as 0.
  change.row(4, row.data());
  EXPECT_EQ(row, (std::vector<std::uint8_t>{0, 2, 2, 2}));
}

// A largest width or height of 0 sets no protocol limit, but the bound of 4096 a side holds
// regardless, and a larger limit does not raise it. Cell sizes are rounded down first and the
// centring uses whole cells: 65535 / 80 gives 819, 80 of them make 65520, and (65520 - 4096) / 2
// is 30712. Shrinking the canvas leaves the cell size alone.
TEST(ImageCanvas, TheWholeTerminalInPixelsBoundedAndCentred) {
  const TerminalAnswers no_answers;
  const struct {
    const char* name;
    TerminalGeometry geometry;
    int rows, largest_width, largest_height;
    int cell_width, cell_height, x, y, width, height;
  } cases[] = {
      {"80 x 25 of 8 x 16", {25, 80, 640, 400}, 25, 0, 0, 8, 16, 0, 0, 640, 400},
      {"one row kept free", {25, 80, 640, 400}, 24, 0, 0, 8, 16, 0, 0, 640, 384},
      {"a limit of the protocol, centred", {60, 200, 1600, 960}, 60, 1000, 1000, 8, 16, 300, 0, 1000, 960},
      {"no pixels told: 640 x 480", {24, 80, 0, 0}, 24, 0, 0, 8, 20, 0, 0, 640, 480},
      {"65535 x 65535 pixels", {25, 80, 65535, 65535}, 25, 0, 0, 819, 2621, 30712, 30714, 4096, 4096},
      {"a limit larger than the bound", {25, 80, 65535, 65535}, 25, 65535, 65535, 819, 2621, 30712, 30714,
       4096, 4096},
  };
  for (const auto& c : cases) {
    const ImageCanvas canvas = image_canvas(c.geometry, no_answers, c.rows, c.largest_width, c.largest_height);
    EXPECT_EQ(canvas.cell.width, c.cell_width) << c.name;
    EXPECT_EQ(canvas.cell.height, c.cell_height) << c.name;
    EXPECT_EQ(canvas.x, c.x) << c.name;
    EXPECT_EQ(canvas.y, c.y) << c.name;
    EXPECT_EQ(canvas.width, c.width) << c.name;
    EXPECT_EQ(canvas.height, c.height) << c.name;
  }
}

TEST(CellPixels, FromTheSizeElseTheAnswerElseAssumed) {
  TerminalAnswers answered;
  answered.text_area_width = 1000;
  answered.text_area_height = 500;
  const TerminalAnswers silent;
  // Both sources are present and disagree: the answer would give a height of 500 / 25 = 20, so 16
  // proves that the geometry's own pixels win.
  const CellPixels told = cell_pixels({25, 80, 800, 400}, answered);
  EXPECT_EQ(told.width, 10);
  EXPECT_EQ(told.height, 16);
  const CellPixels from_answer = cell_pixels({25, 100, 0, 0}, answered);
  EXPECT_EQ(from_answer.width, 10);
  EXPECT_EQ(from_answer.height, 20);
  // With neither source the text area is taken as 640 x 480, hence 640 / 80 and 480 / 24.
  const CellPixels assumed = cell_pixels({24, 80, 0, 0}, silent);
  EXPECT_EQ(assumed.width, 8);
  EXPECT_EQ(assumed.height, 20);
  // A terminal of no size has cells of at least one pixel.
  const CellPixels none = cell_pixels({0, 0, 0, 0}, silent);
  EXPECT_GE(none.width, 1);
  EXPECT_GE(none.height, 1);
}

}  // namespace
}  // namespace tally
