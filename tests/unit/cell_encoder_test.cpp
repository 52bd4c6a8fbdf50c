// The picture in coloured cells: only the cells that changed are sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_colours.h"
#include "picture/cell_encoder.h"

namespace tally {
namespace {

TEST(CellPainter, SendsOnlyTheCellsThatChanged) {
  constexpr int rows = 3;
  constexpr int columns = 4;
  CellPainter painter(rows, columns, ColourDepth::ansi_16);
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

// Where erases take the terminal's own background (no bce: GNU screen,
// tmux), a run of one colour is written as spaces in it, never erased.
TEST(CellPainter, WithoutBackgroundEraseWritesBlanksAsSpaces) {
  constexpr int rows = 2, columns = 30;
  const std::vector<std::uint8_t> canvas(columns * rows * 2, green);
  CellPainter erasing(rows, columns, ColourDepth::ansi_16, CellPainter::Blanks::erased);
  std::string erased;
  erasing.paint(canvas, 0, rows - 1, erased);
  EXPECT_NE(erased.find("X"), std::string::npos) << "ECH for the long runs";
  CellPainter writing(rows, columns, ColourDepth::ansi_16, CellPainter::Blanks::written);
  std::string written;
  writing.paint(canvas, 0, rows - 1, written);
  EXPECT_EQ(written, "\x1b[H\x1b[42m" + std::string(columns, ' ') + "\x1b[2H" + std::string(columns, ' '));
}

TEST(CellEncoder, UsesAtMostTheBoundOfCells) {
  CellEncoder encoder(ColourDepth::ansi_16, CellPainter::Blanks::erased);
  const CanvasLayout huge = encoder.lay_out({65535, 65535, 0, 0});
  EXPECT_LE(huge.width, largest_canvas_side);
  EXPECT_LE(huge.height, largest_canvas_side);
  const CanvasLayout usual = encoder.lay_out({25, 80, 0, 0});
  EXPECT_EQ(usual.width, 80);
  EXPECT_EQ(usual.height, 50);
}

}  // namespace
}  // namespace tally
