// raysweep's picture in a terminal: the 4:3 fit, the nearest-neighbour
// scaling, and the three ways of drawing it, each read back by a decoder
// of the tests' own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal_answers.h"
#include "display/graphics_screen.h"
#include "display/kitty_encoder.h"
#include "display/terminal_picture.h"
#include "tests/support/graphics_decoders.h"

namespace tally {
namespace {

using e2e::Pixel;
using e2e::PictureTerminal;

// The palette as the display shows it (the table of the graphics screen).
constexpr Pixel palette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Sixel gives colours in whole percent: within 1 % of the palette.
bool close_to(const Pixel& shown, const Pixel& wanted) {
  auto near = [](int a, int b) { return a - b <= 3 && b - a <= 3; };
  return near(shown.red, wanted.red) && near(shown.green, wanted.green) &&
         near(shown.blue, wanted.blue);
}

// A test image using all 16 colours in blocks, stripes and single pixels.
std::vector<std::uint8_t> test_image(int width, int height) {
  std::vector<std::uint8_t> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      colours.push_back(static_cast<std::uint8_t>((x / 5 + y / 3 + (x * y) % 7) % 16));
  return colours;
}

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
    const PictureScaler scaler(c.picture, c.canvas_width, c.canvas_height);
    std::vector<std::uint8_t> colours;
    scaler.render(screen.pixels(), {0, 0, c.canvas_width, c.canvas_height}, colours);
    int wrong = 0;
    for (int y = 0; y < c.canvas_height; ++y)
      for (int x = 0; x < c.canvas_width; ++x) {
        const int px = x - c.picture.x;
        const int py = y - c.picture.y;
        int expected = black;
        if (px >= 0 && py >= 0 && px < c.picture.width && py < c.picture.height) {
          // Nearest neighbour: the centre of unit px lies at (px + 0.5) / width of the model.
          const int model_x = static_cast<int>((px + 0.5) * graphics_width / c.picture.width);
          const int model_y = static_cast<int>((py + 0.5) * graphics_height / c.picture.height);
          expected = screen.pixel(model_x, model_y);
        }
        if (colours[static_cast<std::size_t>(y * c.canvas_width + x)] != expected) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.canvas_width << " x " << c.canvas_height;
  }
}

TEST(PictureScaler, FindsTheUnitsThatShowChangedModelPixels) {
  const PictureScaler doubled({10, 0, 1280, 400}, 1300, 400);
  EXPECT_EQ(doubled.canvas_area_of({3, 5, 1, 2}), (PixelArea{16, 10, 2, 4}));
  const PictureScaler shrunk({7, 0, 66, 50}, 80, 50);
  // Model row 2 shows on canvas row 0 (its centre samples row 2); row 0 on none.
  EXPECT_EQ(shrunk.canvas_area_of({0, 2, 640, 1}), (PixelArea{7, 0, 66, 1}));
  EXPECT_TRUE(shrunk.canvas_area_of({0, 0, 640, 1}).empty());
}

TEST(SixelImage, DecodesToThePictureInThePalettesColours) {
  for (const auto& [width, height] : {std::pair{37, 23}, std::pair{6, 6}, std::pair{200, 1}}) {
    const std::vector<std::uint8_t> colours = test_image(width, height);
    PictureTerminal terminal(10, 40, 10, 10);
    terminal.feed("\x1b[2;3H" + sixel_image(colours, width, height));
    const std::vector<Pixel> shown = terminal.picture();
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Pixel& pixel = shown[static_cast<std::size_t>((10 + y) * terminal.width() + 20 + x)];
        if (!close_to(pixel, palette[colours[static_cast<std::size_t>(y * width + x)]])) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << width << " x " << height;
    // Nothing outside the image is touched.
    EXPECT_EQ(shown[static_cast<std::size_t>(9 * terminal.width() + 20)], e2e::unpainted);
    EXPECT_EQ(terminal.unknown_strings(), 0);
  }
}

TEST(SixelImage, ASolidBandTakesAFewBytes) {
  const std::vector<std::uint8_t> band(1280 * 16, light_cyan);
  EXPECT_LT(sixel_image(band, 1280, 16).size(), 100u);
}

TEST(KittyImage, DecodesToThePictureExactly) {
  // The large one takes many chunks of base64.
  for (const auto& [width, height] : {std::pair{37, 23}, std::pair{400, 300}}) {
    const std::vector<std::uint8_t> colours = test_image(width, height);
    PictureTerminal terminal(40, 80, 8, 16);
    terminal.feed("\x1b[3;2H" + kitty_image(colours, width, height, 7, 1));
    EXPECT_EQ(terminal.kitty_images(), 1u);
    const std::vector<Pixel> shown = terminal.picture();
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Pixel& pixel = shown[static_cast<std::size_t>((32 + y) * terminal.width() + 8 + x)];
        if (pixel != palette[colours[static_cast<std::size_t>(y * width + x)]]) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << width << " x " << height;
    EXPECT_EQ(terminal.unknown_strings(), 0);
    terminal.feed(kitty_delete(7));
    EXPECT_EQ(terminal.kitty_images(), 0u);
  }
}

TEST(KittyImage, ImagesAskForNoAnswerAndLeaveTheCursor) {
  const std::string image = kitty_image(std::vector<std::uint8_t>(4, blue), 2, 2, 1, 1);
  EXPECT_NE(image.find("q=2"), std::string::npos);
  EXPECT_NE(image.find("C=1"), std::string::npos);
  EXPECT_NE(kitty_delete(1).find("q=2"), std::string::npos);
}

TEST(CellPainter, SendsOnlyTheCellsThatChanged) {
  constexpr int rows = 3;
  constexpr int columns = 4;
  CellPainter painter(rows, columns, false);
  std::vector<std::uint8_t> canvas(columns * rows * 2, blue);
  std::string first;
  painter.paint(canvas, 0, rows - 1, first);
  EXPECT_FALSE(first.empty());
  std::string again;
  painter.paint(canvas, 0, rows - 1, again);
  EXPECT_EQ(again, "") << "an unchanged picture costs nothing";
  canvas[static_cast<std::size_t>(2 * 2 * columns + 1)] = yellow;  // the top half of cell (3, 2)
  std::string one;
  painter.paint(canvas, 0, rows - 1, one);
  // To row 3, column 2; yellow (bright yellow, 93) over the blue background
  // still set from the first paint; the half block.
  EXPECT_EQ(one, "\x1b[3;2H\x1b[93m\xE2\x96\x80");
}

TEST(ChooseTerminalGraphics, TheBestTheTerminalHas) {
  TerminalAnswers kitty;
  kitty.application_program_commands = {"Gi=31;OK"};
  kitty.device_attributes = {62, 4};
  TerminalAnswers sixel;
  sixel.device_attributes = {63, 1, 4, 22};
  TerminalAnswers plain;
  plain.device_attributes = {1, 2};
  TerminalAnswers silent;
  EXPECT_EQ(choose_terminal_graphics(kitty), TerminalGraphics::kitty);
  EXPECT_EQ(choose_terminal_graphics(sixel), TerminalGraphics::sixel);
  EXPECT_EQ(choose_terminal_graphics(plain), TerminalGraphics::cells);
  EXPECT_EQ(choose_terminal_graphics(silent), TerminalGraphics::cells);
}

TEST(KittyQuery, OnlyAnOkToOurQueryIsAnAnswer) {
  const struct {
    const char* name;
    std::vector<std::string> application_program_commands;
    bool answered;
  } cases[] = {
      {"OK to our id", {"Gi=31;OK"}, true},
      {"OK to our id among other keys", {"Gi=31,p=0;OK"}, true},
      {"after another string", {"other", "Gi=31;OK"}, true},
      {"an error", {"Gi=31;ENOTSUPPORTED:no"}, false},
      {"OK to another id", {"Gi=310;OK"}, false},
      {"OK to another id ending in ours", {"Gi=131;OK"}, false},
      {"no G", {"i=31;OK"}, false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) {
    TerminalAnswers answers;
    answers.application_program_commands = c.application_program_commands;
    EXPECT_EQ(kitty::query_answered(answers), c.answered) << c.name;
  }
}

}  // namespace
}  // namespace tally
