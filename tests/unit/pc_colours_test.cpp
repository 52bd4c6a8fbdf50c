// The PC's colours: their names pinned to the PC's numbers, their palette,
// and the ANSI colour each is shown as on a 16-colour terminal.
#include "console/pc_colours.h"

#include <gtest/gtest.h>

#include "tests/support/pc_colours.h"
#include "tests/support/pinned_numbers.h"

namespace tally {
namespace {

using e2e::ansi_for_pc;
using e2e::expect_pinned;
using e2e::Pinned;

TEST(PcColours, ColourNumbersFollowThePcPalette) {
  const Pinned cases[] = {
      {"black", black, 0},          {"blue", blue, 1},
      {"green", green, 2},          {"cyan", cyan, 3},
      {"red", red, 4},              {"magenta", magenta, 5},
      {"brown", brown, 6},          {"light grey", light_grey, 7},
      {"dark grey", dark_grey, 8},  {"light blue", light_blue, 9},
      {"light green", light_green, 10}, {"light cyan", light_cyan, 11},
      {"light red", light_red, 12}, {"light magenta", light_magenta, 13},
      {"yellow", yellow, 14},       {"white", white, 15},
  };
  expect_pinned(cases);
  // Brown is dark yellow with its green halved; the light colours add 0x55.
  EXPECT_EQ(pc_palette[brown], (Rgb{0xAA, 0x55, 0x00}));
  EXPECT_EQ(pc_palette[yellow], (Rgb{0xFF, 0xFF, 0x55}));
}

TEST(PcColours, MapsPcColoursToAnsi) {
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(pc_to_ansi_colour(colour), ansi_for_pc[colour]) << colour;
}

}  // namespace
}  // namespace tally
