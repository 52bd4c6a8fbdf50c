// kitty graphics protocol images read back by the tests' own decoder:
// exact pixels, no answer asked, the cursor left, the exact pixel place,
// and the layers a sweep has covered deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphics_screen.h"
#include "picture/kitty_encoder.h"
#include "tests/support/graphics_decoders.h"
#include "tests/support/test_pictures.h"

namespace tally {
namespace {

using e2e::Pixel;
using e2e::PictureTerminal;
using e2e::sixteen_colour_image;

// Gives the escape strings for one whole image. The colours hold one byte per pixel, row by row
// without padding, so they must have width times height entries: 4 for a 2 by 2 image.
std::string image_of(const std::vector<std::uint8_t>& colours, int width, int height,
                     const kitty::Placement& placement, int z_index) {
  std::string out;
  kitty::Deflater deflater;
  kitty::append_image(
      out, width, height, placement, z_index,
      [&](int y, std::uint8_t* row) {
        // The picture is asked for one row at a time, and row y starts at y * width: row 2 of a
        // picture 37 wide starts at 74. Both factors are widened first, so the product is not
        // formed in int.
        std::copy_n(colours.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width, row);
      },
      deflater);
  return out;
}

TEST(KittyImage, DecodesToThePictureExactlyAtItsPixel) {
  // The large one takes many chunks of base64.
  const struct {
    int width, height;
    kitty::Placement placement;
  } cases[] = {
      {37, 23, {1, 2, 0, 0}},
      {400, 300, {1, 2, 0, 0}},
      {50, 40, {3, 1, 5, 11}},  // 5 and 11 pixels into the cell
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> colours = sixteen_colour_image(c.width, c.height);
    PictureTerminal terminal(40, 80, 8, 16);
    terminal.feed(image_of(colours, c.width, c.height, c.placement, 1));
    EXPECT_EQ(terminal.kitty_images(), 1u);
    const std::vector<Pixel> shown = terminal.picture();
    // A placement names a cell and a pixel offset inside it: an x offset of 5 in column 3 is pixel
    // 3 * 8 + 5 = 29.
    const int left = c.placement.column * 8 + c.placement.x_offset;
    const int top = c.placement.row * 16 + c.placement.y_offset;
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const Pixel& pixel = shown[static_cast<std::size_t>((top + y) * terminal.width() + left + x)];
        if (pixel != e2e::pc_screen_colours[colours[static_cast<std::size_t>(y * c.width + x)]]) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
    // The pixel left of the image's top left corner must stay untouched. The columns in the cases
    // are at least 1, so left - 1 is still in the same row.
    EXPECT_EQ(shown[static_cast<std::size_t>(top * terminal.width() + left - 1)], e2e::unpainted);
    EXPECT_EQ(terminal.unknown_strings(), 0);
    EXPECT_EQ(terminal.misplaced_images(), 0);
  }
}

TEST(KittyImage, ImagesAskForNoAnswerAndLeaveTheCursor) {
  const std::string image = image_of(std::vector<std::uint8_t>(4, blue), 2, 2, {}, 1);
  // In the graphics protocol q=2 silences both the OK and the error replies, which would otherwise
  // arrive among the typed keys, and C=1 keeps the cursor where it was.
  EXPECT_NE(image.find("q=2"), std::string::npos);
  EXPECT_NE(image.find("C=1"), std::string::npos);
  std::string deletion;
  kitty::append_layer_deletion(deletion, 3);
  EXPECT_NE(deletion.find("q=2"), std::string::npos);
  PictureTerminal terminal(4, 4, 8, 16);
  terminal.feed(image_of(std::vector<std::uint8_t>(4, blue), 2, 2, {}, 3) +
                image_of(std::vector<std::uint8_t>(4, red), 2, 2, {1, 0, 0, 0}, 4));
  EXPECT_EQ(terminal.kitty_images(), 2u);
  terminal.feed(deletion);
  EXPECT_EQ(terminal.kitty_images(), 1u) << "only the layer named";
}

// The id must match as a whole: 310 begins with 31 and 131 ends with it, yet neither counts. The
// answer may stand behind other strings, and an error with our id is no answer.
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

// Sweeps of strips, each sweep covering the whole canvas: the terminal
// holds at most the sweep under way and the one below it, and shows the
// model throughout.
TEST(KittyEncoder, DeletesTheLayersLaterSweepsCovered) {
  constexpr int rows = 12, columns = 20, cell_width = 7, cell_height = 13;
  const TerminalAnswers answers;
  KittyEncoder encoder(answers);
  const CanvasLayout layout = encoder.lay_out({rows, columns, columns * cell_width, rows * cell_height});
  ASSERT_EQ(layout.width, columns * cell_width);
  const PictureScaler scaler(fit_picture(layout.width, layout.height), layout.width, layout.height);
  GraphicsScreen screen;
  screen.open();
  GraphicsScreen::Pixels shown = screen.pixels();
  PictureTerminal terminal(rows, columns, cell_width, cell_height);
  encoder.erased();
  std::size_t most_layers = 0;
  int colour = 1;
  // Odd sweeps lay horizontal strips from top to bottom, even ones vertical strips from left to
  // right. Each has its own colour, 1 to 4, so a later sweep changes what the earlier ones
  // painted.
  for (int sweep = 1; sweep <= 4; ++sweep, ++colour) {
    const bool across = sweep % 2 == 1;
    const int lines = across ? graphics_height : graphics_width;
    for (int first = 1; first < lines; first += 7) {
      PixelArea model{};
      for (int at = first; at < std::min(first + 7, lines); ++at) {
        if (across)
          screen.draw_line(1, static_cast<float>(at), 639, static_cast<float>(at), static_cast<std::int16_t>(colour));
        else
          screen.draw_line(static_cast<float>(at), 1, static_cast<float>(at), 199, static_cast<std::int16_t>(colour));
      }
      model = across ? PixelArea{1, first, 639, std::min(7, lines - first)}
                     : PixelArea{first, 1, std::min(7, lines - first), 199};
      std::string out;
      encoder.draw(CanvasChange(scaler, screen.pixels(), shown, scaler.canvas_area_of(model)), out);
      // Must follow draw, which is given the new pixels and the old ones; set earlier, there would
      // be no change to send.
      shown = screen.pixels();
      terminal.feed(out);
      // Taken after each strip, since the count can peak in the middle of a sweep and fall again
      // before its end.
      most_layers = std::max(most_layers, terminal.kitty_layers());
    }
    // The picture is the model's, scaled.
    std::vector<std::uint8_t> expected;
    // Rendered in one piece from the model, so an error at the seams of the strips cannot also be
    // in the expected picture.
    scaler.render(screen.pixels(), {0, 0, layout.width, layout.height}, expected);
    const std::vector<Pixel> picture = terminal.picture();
    int wrong = 0;
    for (int y = 0; y < layout.height; ++y)
      for (int x = 0; x < layout.width; ++x) {
        const int want = expected[static_cast<std::size_t>(y * layout.width + x)];
        const Pixel& pixel = picture[static_cast<std::size_t>(y * terminal.width() + x)];
        // Never drawn: black in the model, unpainted here (the erase makes it black).
        if (pixel == e2e::unpainted ? want != black : e2e::pc_colour_number(pixel) != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "after sweep " << sweep;
  }
  // The bound is checked on both sides: the layers the terminal still holds and those the encoder
  // counts as shown.
  EXPECT_LE(most_layers, 2u);
  EXPECT_LE(encoder.layers_shown(), 2u);
  EXPECT_EQ(terminal.misplaced_images(), 0);
}

}  // namespace
}  // namespace tally
