/*
 * Keeps a record of the colour pair each cell shows and writes escape sequences just for cells
 * whose pair differs. CellEncoder::lay_out sizes the canvas, the painter and the two row buffers,
 * so it must come before draw. draw then renders both pixel rows of a cell row, and paint_row
 * compares them with the record, moves the cursor, sets colours and updates the record.
 */
#include "picture/cell_encoder.h"

#include <algorithm>

#include "console/cp437.h"
#include "vt/escape_sequences.h"
#include "console/pc_colours.h"

namespace tally {

namespace {

// A terminal may claim any number of cells: the picture uses at most this
// many columns and rows of them (4096 x 4096 half cells), from the top-left.
constexpr int most_columns = largest_canvas_side;
constexpr int most_rows = largest_canvas_side / 2;

}  // namespace

CellPainter::CellPainter(int rows, int columns, ColourDepth depth, Blanks blanks)
    : rows_(rows),
      columns_(columns),
      depth_(depth),
      blanks_(blanks),
      cells_shown_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), -1) {}

// A 0 is colour 0 in both pixels, so cells wanted that way are skipped by the next diff. The
// foreground becomes unknown and is sent again when needed.
void CellPainter::cleared_to_black() {
  std::fill(cells_shown_.begin(), cells_shown_.end(), std::int16_t{0});
  foreground_ = -1;
  background_ = black;
}

// A foreground of -1 means nothing is drawn in it, so the current one stays. Changes to both share
// one SGR.
void CellPainter::set_colours(std::string& out, int foreground, int background) {
  std::string parameters;
  if (foreground >= 0 && foreground != foreground_) {
    append_colour_parameter(parameters, foreground, ColourRole::foreground, depth_);
    foreground_ = foreground;
  }
  if (background != background_) {
    if (!parameters.empty()) parameters += ';';
    append_colour_parameter(parameters, background, ColourRole::background, depth_);
    background_ = background;
  }
  if (!parameters.empty()) esc::SGR(out, parameters);
}

void CellPainter::paint(const std::vector<std::uint8_t>& colours, int first_row, int last_row,
                        std::string& out) {
  const auto width = static_cast<std::size_t>(columns_);
  for (int row = std::max(first_row, 0); row <= std::min(last_row, rows_ - 1); ++row) {
    const std::uint8_t* top = colours.data() + static_cast<std::size_t>(2 * row) * width;
    paint_row(row, 0, columns_, top, top + width, out);
  }
}

void CellPainter::paint_row(int row, int first_column, int count, const std::uint8_t* top,
                            const std::uint8_t* bottom, std::string& out) {
  if (row < 0 || row >= rows_) return;
  const std::string_view half_block = cp437_to_utf8(cp437_upper_half_block);
  std::int16_t* shown = cells_shown_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
  const int end = std::min(first_column + count, columns_);
  int at_column = -1;  // where the cursor stands on this row, -1 unknown
  for (int column = std::max(first_column, 0); column < end;) {
    const int at = column - first_column;
    // Top 4 over bottom 1 gives 4 * 16 + 1 = 65; no pair of colour numbers gives the -1 of an
    // unknown cell.
    const auto wanted = static_cast<std::int16_t>(top[at] * pc_colour_count + bottom[at]);
    if (shown[column] == wanted) {
      ++column;
      continue;
    }
    if (at_column != column) {
      if (at_column >= 0 && column > at_column)
        esc::CUF(out, column - at_column);
      else
        esc::CUP(out, row + 1, column + 1);
    }
    if (top[at] != bottom[at]) {
      set_colours(out, top[at], bottom[at]);
      out += half_block;
      shown[column] = wanted;
      ++column;
      // Past the last column the cursor may wait there for a wrap, so its position counts as
      // unknown and the next move is absolute.
      at_column = column < columns_ ? column : -1;
      continue;
    }
    // A run of changed cells in one colour: erased in that background.
    int run = 1;
    while (column + run < end && top[at + run] == top[at] && bottom[at + run] == top[at] &&
           shown[column + run] != wanted)
      ++run;
    set_colours(out, -1, top[at]);
    // Spaces leave the cursor past the run, ECH leaves it at the start: after columns 10 to 15 are
    // erased, a change at 16 first needs CUF 6.
    if (blanks_ == Blanks::written || (run < 4 && column + run < columns_)) {
      out.append(static_cast<std::size_t>(run), ' ');
      at_column = column + run < columns_ ? column + run : -1;
    } else {
      esc::ECH(out, run);
      at_column = column;
    }
    std::fill(shown + column, shown + column + run, wanted);
    column += run;
  }
}

CanvasLayout CellEncoder::lay_out(const TerminalGeometry& geometry) {
  rows_ = std::clamp(geometry.rows, 1, most_rows);
  columns_ = std::clamp(geometry.columns, 1, most_columns);
  // Two pixels a cell; a cell is about twice as high as it is wide unless
  // the terminal says otherwise.
  int unit_width = 1;
  int unit_height = 1;
  if (geometry.pixel_width > 0 && geometry.pixel_height > 0) {
    // Doubling the width avoids halving the height: 800 x 600 pixels at 100 x 30 cells give units
    // of 16 x 20. The unclamped counts are used because the pixels span them all.
    unit_width = 2 * (geometry.pixel_width / std::max(geometry.columns, 1));
    unit_height = geometry.pixel_height / std::max(geometry.rows, 1);
    if (unit_width <= 0 || unit_height <= 0) unit_width = unit_height = 1;
  }
  painter_ = CellPainter(rows_, columns_, depth_, blanks_);
  top_.assign(static_cast<std::size_t>(columns_), 0);
  bottom_.assign(static_cast<std::size_t>(columns_), 0);
  return {columns_, 2 * rows_, unit_width, unit_height};
}

void CellEncoder::draw(const CanvasChange& change, std::string& out) {
  const PixelArea& area = change.area();
  if (area.empty()) return;
  // Whole cells: both pixel rows of every cell the area touches.
  for (int row = area.y / 2; row <= (area.y + area.height - 1) / 2; ++row) {
    // An area with y 3 and height 2 touches cell rows 1 and 2, so pixel rows 2 to 5 are rendered.
    change.row(2 * row, top_.data());
    change.row(2 * row + 1, bottom_.data());
    painter_.paint_row(row, area.x, area.width, top_.data(), bottom_.data(), out);
  }
}

}  // namespace tally
