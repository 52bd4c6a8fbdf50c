// The picture in coloured cells, for a terminal with no pixel graphics:
// two pixels a cell, the upper half block in the top pixel's colour over the
// bottom pixel's as background, brought up to date by a diff of the cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vt/colour_parameter.h"
#include "picture/picture_encoder.h"

namespace tally {

// The cells of a terminal, two pixels each, brought up to date by diff.
class CellPainter {
 public:
  CellPainter() = default;
  // Erases paint in the current background (bce): runs of one colour are
  // erased; without it they are written as spaces.
  enum class Blanks { erased, written };
  CellPainter(int rows, int columns, ColourDepth depth, Blanks blanks = Blanks::erased);

  // Paints the cells of rows first_row..last_row (from 0) whose colours
  // changed; colours is the whole canvas, columns x 2 rows.
  void paint(const std::vector<std::uint8_t>& colours, int first_row, int last_row,
             std::string& out);
  // Paints the cells of one row from column first_column on whose colours
  // changed: top and bottom hold the colours of its two pixel rows there.
  void paint_row(int row, int first_column, int count, const std::uint8_t* top,
                 const std::uint8_t* bottom, std::string& out);
  // The terminal was cleared to black.
  void cleared_to_black();

 private:
  void set_colours(std::string& out, int foreground, int background);
  int rows_ = 0;
  int columns_ = 0;
  ColourDepth depth_ = ColourDepth::ansi_16;
  Blanks blanks_ = Blanks::erased;
  std::vector<std::int16_t> cells_shown_;  // top * 16 + bottom per cell, -1 unknown
  int foreground_ = -1;
  int background_ = -1;
};

class CellEncoder final : public PictureEncoder {
 public:
  CellEncoder(ColourDepth depth, CellPainter::Blanks blanks) : depth_(depth), blanks_(blanks) {}

  CanvasLayout lay_out(const TerminalGeometry& geometry) override;
  void erased() override { painter_.cleared_to_black(); }
  void draw(const CanvasChange& change, std::string& out) override;

 private:
  ColourDepth depth_;
  CellPainter::Blanks blanks_;
  int rows_ = 0;
  int columns_ = 0;
  CellPainter painter_;
  std::vector<std::uint8_t> top_;
  std::vector<std::uint8_t> bottom_;
};

}  // namespace tally
