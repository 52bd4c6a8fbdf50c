// raysweep's picture presenter on a terminal of the tests' own: each way of
// drawing, over whole sweeps with resizes between them, decoded back by
// the tests' decoders (sixel, kitty) or by libvterm (cells) and compared
// with the model, scaled as a 4:3 picture centred in the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/graphics_screen.h"
#include "picture/kitty_encoder.h"
#include "picture/terminal_picture.h"
#include "graphics/wipe_loop.h"
#include "tests/support/fake_graphics_terminal.h"
#include "tests/support/graphics_decoders.h"
#include "tests/support/test_pictures.h"
#include "tests/support/vterm_screen.h"

namespace tally {
namespace {

using e2e::FakeGraphicsTerminal;
using e2e::Pixel;

TerminalAnswers kitty_answers() {
  TerminalAnswers answers;
  answers.application_program_commands = {"Gi=31;OK"};
  answers.device_attributes = {62, 22};
  return answers;
}

TerminalAnswers sixel_answers() {
  TerminalAnswers answers;
  answers.device_attributes = {63, 1, 4, 22};
  return answers;
}

// A sixel terminal that states the largest image it takes (XTSMGRAPHICS).
TerminalAnswers sixel_answers(int largest_width, int largest_height) {
  TerminalAnswers answers = sixel_answers();
  answers.sixel_max_width = largest_width;
  answers.sixel_max_height = largest_height;
  return answers;
}

// The colour each unit of the surface must show: the model's pixel under
// the unit's centre inside the picture, black elsewhere.
std::vector<int> expected_look(const GraphicsScreen& screen, int width, int height, const PixelArea& place) {
  std::vector<int> look(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), black);
  for (int y = 0; y < place.height; ++y)
    for (int x = 0; x < place.width; ++x) {
      const int model_x = static_cast<int>((x + 0.5) * graphics_width / place.width);
      const int model_y = static_cast<int>((y + 0.5) * graphics_height / place.height);
      look[static_cast<std::size_t>((place.y + y) * width + place.x + x)] = screen.pixel(model_x, model_y);
    }
  return look;
}

int differences(const std::vector<int>& a, const std::vector<int>& b) {
  int count = 0;
  for (std::size_t at = 0; at < std::min(a.size(), b.size()); ++at)
    if (a[at] != b[at]) ++count;
  return count + static_cast<int>(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

struct Way {
  const char* name;
  TerminalAnswers answers;
  bool true_colour;
  PictureWay way;
  bool one_image_per_cell = false;
};

// What the terminal shows now, in colour numbers per pixel (cells: per
// half cell), over the area the picture may use.
class Decoder {
 public:
  Decoder(PictureWay way, TerminalGeometry geometry)
      : way_(way),
        geometry_(geometry),
        pictures_(geometry.rows, geometry.columns, geometry.pixel_width / geometry.columns,
                  geometry.pixel_height / geometry.rows),
        cells_(geometry.rows, geometry.columns) {}

  void feed(std::string_view bytes) {
    if (way_ == PictureWay::cells) cells_.feed(bytes);
    else pictures_.feed(bytes);
  }
  // The surface the picture is fitted to.
  int width() const { return way_ == PictureWay::cells ? geometry_.columns : geometry_.pixel_width; }
  int height() const {
    const int cell_height = geometry_.pixel_height / geometry_.rows;
    switch (way_) {
      case PictureWay::cells: return 2 * geometry_.rows;
      case PictureWay::sixel: return (geometry_.rows - 1) * cell_height;  // the last row kept free
      case PictureWay::kitty: break;
    }
    return geometry_.rows * cell_height;
  }
  std::vector<int> look() const {
    if (way_ == PictureWay::cells) return e2e::half_block_pixels(cells_);
    const std::vector<Pixel> pixels = pictures_.picture();
    std::vector<int> look;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        look.push_back(e2e::pc_colour_number(pixels[static_cast<std::size_t>(y * pictures_.width() + x)],
                                             way_ == PictureWay::sixel ? e2e::sixel_colour_tolerance : 0));
    return look;
  }
  const e2e::PictureTerminal& pictures() const { return pictures_; }

 private:
  PictureWay way_;
  TerminalGeometry geometry_;
  e2e::PictureTerminal pictures_;
  e2e::VtermScreen cells_;
};

TEST(TerminalGraphicsPresenter, EveryWayShowsTheModelOverWholeSweepsAndResizes) {
  const Way ways[] = {
      {"kitty", kitty_answers(), false, PictureWay::kitty},
      {"sixel", sixel_answers(), false, PictureWay::sixel},
      {"sixel, one image per cell (whole cells painted)", sixel_answers(), false, PictureWay::sixel, true},
      {"cells", {}, false, PictureWay::cells},
      {"cells, 24-bit", {}, true, PictureWay::cells},
      // A stated limit too small for a picture worth the name: cells.
      {"sixel stating a 1 x 1 limit", sixel_answers(1, 1), false, PictureWay::cells},
      {"sixel stating an 8 x 8 limit", sixel_answers(8, 8), false, PictureWay::cells},
      {"sixel stating no limit (0 x 0)", sixel_answers(0, 0), false, PictureWay::sixel},
  };
  // Terminal sizes, one after the other in a run (cells of 8 x 16, then of
  // 7 x 15 and 9 x 18).
  const TerminalGeometry sizes[] = {{25, 80, 640, 400}, {31, 57, 399, 465}, {20, 90, 810, 360}};
  for (const Way& way : ways) {
    FakeGraphicsTerminal terminal(sizes[0]);
    terminal.answers = way.answers;
    terminal.colours_24_bit = way.true_colour;
    terminal.images_per_cell = way.one_image_per_cell;
    TerminalGraphicsPresenter presenter(terminal);
    ASSERT_TRUE(presenter.open()) << way.name;
    EXPECT_EQ(presenter.way(), way.way) << way.name;
    GraphicsScreen screen;
    screen.open();
    WipeLoop loop;
    int lines = 0;
    for (const TerminalGeometry& size : sizes) {
      if (size != sizes[0]) terminal.resize(size);
      // A decoder for this size, fed from the redraw on.
      Decoder decoder(way.way, size);
      std::size_t fed = terminal.written.size();
      bool first = true;
      // Somewhat more than one sweep, shown every few lines, looked at
      // every few frames.
      for (int frame = 0; frame < 150; ++frame) {
        for (int n = 0; n < 5; ++n, ++lines) loop.draw_next_line(screen);
        presenter.show(screen);
        if (first) {
          // The picture is drawn whole from an erase (at the start, or after
          // the resize) in one write: fed from there.
          std::size_t end = terminal.written.size();
          auto write = terminal.writes.rbegin();
          auto erases = [](const std::string& bytes) {
            return bytes.find("\x1b[2J") != std::string::npos || bytes.find("\x1b[J") != std::string::npos;
          };
          for (; write != terminal.writes.rend() && !erases(*write); ++write)
            end -= write->size();
          ASSERT_NE(write, terminal.writes.rend()) << way.name;
          fed = end - write->size();
          first = false;
        }
        if (frame % 10 != 9) continue;
        decoder.feed(std::string_view(terminal.written).substr(fed));
        fed = terminal.written.size();
        const std::vector<int> expected =
            expected_look(screen, decoder.width(), decoder.height(),
                          way.way == PictureWay::cells
                              ? fit_picture(decoder.width(), decoder.height(), 2 * (size.pixel_width / size.columns),
                                            size.pixel_height / size.rows)
                              : e2e::four_by_three_place<PixelArea>(decoder.width(), decoder.height()));
        ASSERT_EQ(differences(decoder.look(), expected), 0)
            << way.name << ", " << size.columns << " x " << size.rows << ", after line " << lines;
      }
      if (way.way != PictureWay::cells) {
        EXPECT_EQ(decoder.pictures().unknown_strings(), 0) << way.name;
      }
      if (way.way == PictureWay::kitty) {
        EXPECT_LE(decoder.pictures().kitty_layers(), 3u) << "covered layers are deleted";
        EXPECT_EQ(decoder.pictures().misplaced_images(), 0);
      }
    }
  }
}

// A terminal whose erases take its own background (no bce: GNU screen,
// tmux, kitty) has every cell written black and none erased: libvterm is
// fed the output with its erases taken out, so that only what is written
// counts, and shows no cell in the default background.
TEST(TerminalGraphicsPresenter, WithoutBackgroundEraseEveryCellIsWrittenBlack) {
  for (const Way& way : {Way{"cells", {}, false, PictureWay::cells}, Way{"sixel", sixel_answers(), false, PictureWay::sixel}}) {
    FakeGraphicsTerminal terminal({25, 80, 640, 400});
    terminal.answers = way.answers;
    terminal.background_colour_erase = false;
    TerminalGraphicsPresenter presenter(terminal);
    ASSERT_TRUE(presenter.open()) << way.name;
    GraphicsScreen screen;
    screen.open();
    WipeLoop loop;
    for (int n = 0; n < 300; ++n) {
      loop.draw_next_line(screen);
      if (n % 5 == 4) presenter.show(screen);
    }
    // Every erase dropped: what is left must still paint every cell.
    std::string written = terminal.written;
    for (const std::string_view erase : {std::string_view("\x1b[2J"), std::string_view("\x1b[J"),
                                         std::string_view("\x1b[K")})
      for (std::size_t at; (at = written.find(erase)) != std::string::npos;) written.erase(at, erase.size());
    EXPECT_EQ(written.find('X'), std::string::npos) << way.name << ": no ECH";
    e2e::VtermScreen cells(25, 80);
    cells.feed(written);
    int default_background = 0;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        if (cells.cell(row, column).background < 0) ++default_background;
    EXPECT_EQ(default_background, 0) << way.name;
  }
}

TEST(TerminalGraphicsPresenter, AnUnchangedScreenCostsNothing) {
  for (const TerminalAnswers& answers : {kitty_answers(), sixel_answers(), TerminalAnswers{}}) {
    FakeGraphicsTerminal terminal({25, 80, 640, 400});
    terminal.answers = answers;
    TerminalGraphicsPresenter presenter(terminal);
    ASSERT_TRUE(presenter.open());
    GraphicsScreen screen;
    screen.open();
    screen.draw_line(1, 50, 639, 50, 3);
    presenter.show(screen);
    const std::size_t before = terminal.written.size();
    presenter.show(screen);
    EXPECT_EQ(terminal.written.size(), before);
  }
}

TEST(TerminalGraphicsPresenter, HandsTheDeviceWhatTakesItsPictureAway) {
  const struct {
    const char* protocol;
    TerminalAnswers answers;
    const char* removal;
    const char* why;
  } cases[] = {
      {"kitty", kitty_answers(), "\x1b_Ga=d,d=A,q=2\x1b\\", "every image deleted"},
      {"sixel", sixel_answers(), "", "sixel pixels are cells' content: the erase takes them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    FakeGraphicsTerminal terminal({25, 80, 640, 400});
    terminal.answers = c.answers;
    TerminalGraphicsPresenter presenter(terminal);
    ASSERT_TRUE(presenter.open());
    EXPECT_TRUE(terminal.owned);
    EXPECT_EQ(terminal.removal, c.removal) << c.why;
  }
}

TEST(TerminalGraphicsPresenter, NoTerminalNoPicture) {
  FakeGraphicsTerminal terminal({25, 80, 0, 0});
  terminal.present = false;
  TerminalGraphicsPresenter presenter(terminal);
  EXPECT_FALSE(presenter.open());
  EXPECT_EQ(terminal.written, "");
  EXPECT_EQ(terminal.asked, "");
}

TEST(TerminalGraphicsPresenter, InsideAMultiplexerNoKittyQueryIsSent) {
  FakeGraphicsTerminal terminal({25, 80, 640, 400});
  terminal.multiplexer = true;
  terminal.answers = sixel_answers();
  TerminalGraphicsPresenter presenter(terminal);
  ASSERT_TRUE(presenter.open());
  EXPECT_EQ(terminal.asked.find("\x1b_"), std::string::npos);
  EXPECT_EQ(terminal.written.find("\x1b_"), std::string::npos);
  EXPECT_EQ(presenter.way(), PictureWay::sixel) << "drawn as it can there";
}

// However large the terminal says it is, the picture stays within 4096 x
// 4096 pixels (or the terminal's own stated limit) and the frames stay small.
TEST(TerminalGraphicsPresenter, AHugeTerminalGetsABoundedPicture) {
  TerminalAnswers huge_sixel = sixel_answers();
  huge_sixel.sixel_max_width = 65535;
  huge_sixel.sixel_max_height = 65535;
  TerminalAnswers limited_sixel = sixel_answers();
  limited_sixel.sixel_max_width = 1200;
  limited_sixel.sixel_max_height = 900;
  const struct {
    const char* name;
    TerminalAnswers answers;
    int largest_width, largest_height;
  } cases[] = {
      {"kitty", kitty_answers(), 4096, 4096},
      {"sixel, limit beyond the bound", huge_sixel, 4096, 4096},
      {"sixel, limit of its own", limited_sixel, 1200, 900},
  };
  for (const auto& c : cases) {
    FakeGraphicsTerminal terminal({25, 80, 65535, 65535});
    terminal.answers = c.answers;
    TerminalGraphicsPresenter presenter(terminal);
    ASSERT_TRUE(presenter.open()) << c.name;
    EXPECT_LE(presenter.picture().width, c.largest_width) << c.name;
    EXPECT_LE(presenter.picture().height, c.largest_height) << c.name;
    EXPECT_GE(presenter.picture().width, c.largest_width * 9 / 10) << c.name << ": as large as allowed";
    GraphicsScreen screen;
    screen.open();
    WipeLoop loop;
    for (int n = 0; n < 10; ++n) loop.draw_next_line(screen);
    terminal.writes.clear();
    presenter.show(screen);
    ASSERT_EQ(terminal.writes.size(), 1u) << c.name;
    EXPECT_LT(terminal.writes[0].size(), 100'000u) << c.name << ": ten lines of one colour";
  }
}

}  // namespace
}  // namespace tally
