// Sixel images read back by the tests' own sixel decoder: every pixel in
// its palette colour, kept pixels left alone, bands that carry on along
// the row, and the encoder's changes placed at their exact pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/graphics_screen.h"
#include "picture/sixel_encoder.h"
#include "tests/support/graphics_decoders.h"
#include "tests/support/test_pictures.h"

namespace tally {
namespace {

using e2e::Pixel;
using e2e::PictureTerminal;
using e2e::sixteen_colour_image;

TEST(SixelImage, DecodesToThePictureInThePalettesColours) {
  for (const auto& [width, height] : {std::pair{37, 23}, std::pair{6, 6}, std::pair{200, 1}}) {
    const std::vector<std::uint8_t> colours = sixteen_colour_image(width, height);
    PictureTerminal terminal(10, 40, 10, 10);
    terminal.feed("\x1b[2;3H" + sixel_image(colours, width, height));
    const std::vector<Pixel> shown = terminal.picture();
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Pixel& pixel = shown[static_cast<std::size_t>((10 + y) * terminal.width() + 20 + x)];
        if (e2e::pc_colour_number(pixel, e2e::sixel_colour_tolerance) != colours[static_cast<std::size_t>(y * width + x)]) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << width << " x " << height;
    // Nothing outside the image is touched.
    EXPECT_EQ(shown[static_cast<std::size_t>(9 * terminal.width() + 20)], e2e::unpainted);
    EXPECT_EQ(terminal.unknown_strings(), 0);
  }
}

TEST(SixelImage, KeptUnitsAreLeftAsTheTerminalShowsThem) {
  constexpr int width = 30, height = 14;
  std::vector<std::uint8_t> colours = sixteen_colour_image(width, height);
  for (std::size_t at = 0; at < colours.size(); at += 3) colours[at] = kept_unit;
  PictureTerminal terminal(4, 4, 10, 10);
  terminal.feed("\x1b[H" + sixel_image(colours, width, height));
  const std::vector<Pixel> shown = terminal.picture();
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t colour = colours[static_cast<std::size_t>(y * width + x)];
      const Pixel& pixel = shown[static_cast<std::size_t>(y * terminal.width() + x)];
      if (colour == kept_unit ? pixel != e2e::unpainted : e2e::pc_colour_number(pixel, e2e::sixel_colour_tolerance) != colour)
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(SixelImage, ASolidBandTakesAFewBytes) {
  const std::vector<std::uint8_t> band(1280 * 16, light_cyan);
  EXPECT_LT(sixel_image(band, 1280, 16).size(), 100u);
}

// A band whose left part is one colour and right part another is one pass
// along the row: no return to the band's start ("$").
TEST(SixelImage, ColumnsOfOneColourEachCarryOnAlongTheRow) {
  constexpr int width = 640, height = 48;
  std::vector<std::uint8_t> colours(width * height, blue);
  for (int y = 0; y < height; ++y)
    std::fill_n(colours.begin() + y * width, 250, yellow);
  const std::string image = sixel_image(colours, width, height);
  EXPECT_EQ(std::count(image.begin(), image.end(), '$'), 0);
  // Eight bands, each two runs: well under a hundred bytes a band.
  EXPECT_LT(image.size(), 8u * 30u + 80u);
}

// One frame's change, ten model columns of light red down a blue screen,
// drawn by an encoder on a terminal of 20 x 10 cells of 8 x 16 pixels, and
// what the terminal then shows (blue, not black, so that the picture's own
// pixels cannot pass for unpainted ones).
struct OneChangeDrawn {
  static constexpr int rows = 10, columns = 20, cell_width = 8, cell_height = 16;
  PixelArea picture;  // the model's place on the canvas, black around it
  PixelArea area;
  std::string out;
  PictureTerminal terminal{rows, columns, cell_width, cell_height};
  std::vector<Pixel> shown;

  explicit OneChangeDrawn(SixelPainting painting) {
    TerminalAnswers answers;
    SixelEncoder encoder(answers, painting);
    const CanvasLayout layout = encoder.lay_out({rows, columns, columns * cell_width, rows * cell_height});
    // All but the last row, in pixels.
    EXPECT_EQ(layout.width, columns * cell_width);
    EXPECT_EQ(layout.height, (rows - 1) * cell_height);
    picture = fit_picture(layout.width, layout.height);
    const PictureScaler scaler(picture, layout.width, layout.height);
    GraphicsScreen before;
    before.open();
    GraphicsScreen now;
    now.open();
    for (int y = 0; y < 200; ++y) {
      before.draw_line(0, static_cast<float>(y), 639, static_cast<float>(y), blue);
      now.draw_line(0, static_cast<float>(y), 639, static_cast<float>(y), blue);
    }
    for (int x = 100; x < 110; ++x)
      now.draw_line(static_cast<float>(x), 1, static_cast<float>(x), 199, 12);
    area = scaler.canvas_area_of({100, 1, 10, 199});
    EXPECT_FALSE(area.empty());
    EXPECT_NE(area.x % cell_width, 0) << "the change begins inside a cell";
    encoder.draw(CanvasChange(scaler, now.pixels(), before.pixels(), area), out);
    terminal.feed(out);
    shown = terminal.picture();
  }
  bool inside(int x, int y) const {
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
  }
  bool in_its_cells(int x, int y) const {
    return x >= area.x / cell_width * cell_width &&
           x < (area.x + area.width + cell_width - 1) / cell_width * cell_width &&
           y >= area.y / cell_height * cell_height &&
           y < (area.y + area.height + cell_height - 1) / cell_height * cell_height;
  }
  bool in_picture(int x, int y) const {
    return x >= picture.x && x < picture.x + picture.width && y >= picture.y && y < picture.y + picture.height;
  }
  const Pixel& pixel(int x, int y) const { return shown[static_cast<std::size_t>(y * terminal.width() + x)]; }
};

TEST(SixelEncoder, PaintsOnlyTheChangedPixelsAtTheirPlace) {
  const OneChangeDrawn drawn(SixelPainting::changed_pixels);
  int wrong = 0;
  for (int y = 0; y < drawn.terminal.height(); ++y)
    for (int x = 0; x < drawn.terminal.width(); ++x) {
      const Pixel& pixel = drawn.pixel(x, y);
      if (drawn.inside(x, y) ? e2e::pc_colour_number(pixel, e2e::sixel_colour_tolerance) != light_red
                             : pixel != e2e::unpainted)
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(drawn.terminal.unknown_strings(), 0);
  // One colour register for the one colour drawn.
  EXPECT_EQ(std::count(drawn.out.begin(), drawn.out.end(), '#'), 2) << "defined once and selected once";
}

// A terminal that keeps one image per cell (mlterm) shows a later image's
// unset pixels as the cell's background: every cell drawn in is drawn whole.
TEST(SixelEncoder, PaintsTheWholeCellsOfTheChangedPixels) {
  const OneChangeDrawn drawn(SixelPainting::whole_cells);
  int wrong = 0;
  for (int y = 0; y < drawn.terminal.height(); ++y)
    for (int x = 0; x < drawn.terminal.width(); ++x) {
      const Pixel& pixel = drawn.pixel(x, y);
      if (drawn.inside(x, y)         ? e2e::pc_colour_number(pixel, e2e::sixel_colour_tolerance) != light_red
          : drawn.in_its_cells(x, y) ? e2e::pc_colour_number(pixel, e2e::sixel_colour_tolerance) !=
                                           (drawn.in_picture(x, y) ? blue : black)
                                     : pixel != e2e::unpainted)
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(drawn.terminal.unknown_strings(), 0);
  // The change's colour and the picture's blue, each register defined once.
  EXPECT_NE(drawn.out.find("#12;2;"), std::string::npos);
  EXPECT_EQ(drawn.out.find("#12;2;"), drawn.out.rfind("#12;2;"));
  EXPECT_NE(drawn.out.find("#1;2;"), std::string::npos);
  EXPECT_EQ(drawn.out.find("#1;2;"), drawn.out.rfind("#1;2;"));
}

TEST(SixelEncoder, KeepsToTheTerminalsStatedLimit) {
  TerminalAnswers answers;
  answers.sixel_max_width = 800;
  answers.sixel_max_height = 600;
  SixelEncoder limited(answers);
  const CanvasLayout layout = limited.lay_out({60, 200, 1600, 960});
  EXPECT_EQ(layout.width, 800);
  EXPECT_EQ(layout.height, 600);
  TerminalAnswers huge;
  huge.sixel_max_width = 65535;
  huge.sixel_max_height = 65535;
  SixelEncoder bounded(huge);
  const CanvasLayout largest = bounded.lay_out({25, 80, 65535, 65535});
  EXPECT_EQ(largest.width, largest_canvas_side);
  EXPECT_EQ(largest.height, largest_canvas_side);
}

}  // namespace
}  // namespace tally
