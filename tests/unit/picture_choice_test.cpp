// The one choice of the way raysweep's picture is drawn in a terminal: the
// questions asked of it, and the best way its answers allow.
#include <gtest/gtest.h>

#include <string>

#include "vt/terminal_answers.h"
#include "terminal/terminal_profile.h"
#include "picture/picture_choice.h"

namespace tally {
namespace {

// A TerminalGeometry is written as rows, columns, pixel width, pixel height. Zero pixels mean the
// size is unknown, and the query then also asks for the text area with CSI 14 t.
TEST(PictureQueries, KittyOnlyOutsideAMultiplexerAndDeviceAttributesLast) {
  const TerminalProfile outside;
  TerminalProfile in_tmux_profile;
  in_tmux_profile.multiplexer = Multiplexer::tmux;
  TerminalProfile in_screen_profile;
  in_screen_profile.multiplexer = Multiplexer::screen;
  const std::string plain = picture_queries({25, 80, 640, 400}, outside);
  EXPECT_NE(plain.find("\x1b_G"), std::string::npos) << "the kitty graphics query";
  EXPECT_EQ(plain.find("\x1b[14t"), std::string::npos) << "pixels known: not asked";
  // Terminals answer in the order they are asked, and practically all of them answer device
  // attributes. With that request last, its reply shows that an earlier question still without a
  // reply was ignored.
  EXPECT_TRUE(plain.ends_with("\x1b[c"));
  const std::string unknown_pixels = picture_queries({25, 80, 0, 0}, outside);
  EXPECT_NE(unknown_pixels.find("\x1b[14t"), std::string::npos);
  for (const TerminalProfile& inside : {in_tmux_profile, in_screen_profile}) {
    const std::string in_multiplexer = picture_queries({25, 80, 0, 0}, inside);
    // The search is for the bare APC introducer, without the G of kitty graphics, so an APC string
    // of another kind would fail here too.
    EXPECT_EQ(in_multiplexer.find("\x1b_"), std::string::npos) << "no APC at all inside a multiplexer";
    EXPECT_NE(in_multiplexer.find("\x1b[?2;1S"), std::string::npos) << "sixel's limit still asked";
    EXPECT_TRUE(in_multiplexer.ends_with("\x1b[c"));
  }
}

TEST(ChoosePictureWay, TheBestTheTerminalHas) {
  TerminalAnswers kitty;
  // This terminal also lists attribute 4, which announces sixel, so the case proves that a kitty
  // OK is preferred to sixel.
  kitty.application_program_commands = {"Gi=31;OK"};
  kitty.device_attributes = {62, 4};
  TerminalAnswers sixel;
  sixel.device_attributes = {63, 1, 4, 22};
  TerminalAnswers plain;
  plain.device_attributes = {1, 2};
  // Left as constructed: a terminal that replied to nothing must still get a picture, drawn in
  // cells.
  TerminalAnswers silent;
  TerminalAnswers kitty_error;
  // A reply to the kitty query is not enough, it has to say OK. Attribute 4 below then leads to
  // sixel rather than to cells.
  kitty_error.application_program_commands = {"Gi=31;ENOTSUPPORTED:no"};
  kitty_error.device_attributes = {62, 4};
  EXPECT_EQ(choose_picture_way(kitty), PictureWay::kitty);
  EXPECT_EQ(choose_picture_way(sixel), PictureWay::sixel);
  EXPECT_EQ(choose_picture_way(plain), PictureWay::cells);
  EXPECT_EQ(choose_picture_way(silent), PictureWay::cells);
  EXPECT_EQ(choose_picture_way(kitty_error), PictureWay::sixel);
}

// A sixel terminal's stated limit on an image (XTSMGRAPHICS) too small for a
// picture worth drawing in pixels (below 64 x 48) means cells; 0 states
// nothing.
TEST(ChoosePictureWay, ASixelLimitTooSmallForAPictureMeansCells) {
  // Either side being too small is enough for cells: 63 x 1000 and 1000 x 47 each miss by one,
  // while 64 x 48 is just accepted. In 0 x 600 the zero width is not taken as less than 64.
  const struct {
    int width, height;
    PictureWay way;
  } cases[] = {
      {1, 1, PictureWay::cells},       {8, 8, PictureWay::cells},
      {63, 1000, PictureWay::cells},   {1000, 47, PictureWay::cells},
      {64, 48, PictureWay::sixel},     {0, 0, PictureWay::sixel},
      {1000, 1000, PictureWay::sixel}, {0, 600, PictureWay::sixel},
  };
  for (const auto& c : cases) {
    TerminalAnswers answers;
    answers.device_attributes = {63, 1, 4, 22};
    answers.sixel_max_width = c.width;
    answers.sixel_max_height = c.height;
    EXPECT_EQ(choose_picture_way(answers), c.way) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace tally
