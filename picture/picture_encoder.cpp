/*
 * Maps the game's fixed-size screen onto a canvas of any size and works out that canvas from the
 * terminal's size. PictureScaler builds one table per axis, giving the source column or row under
 * each canvas position, or -1 outside the picture. CanvasChange reads rows through these tables,
 * and canvas_area_of searches them the other way. cell_pixels feeds image_canvas, which limits and
 * centres the canvas in the terminal.
 */
#include "picture/picture_encoder.h"

#include <algorithm>

#include "console/pc_colours.h"

namespace tally {

namespace {

// A terminal that tells nothing of its pixels is taken to be this large.
constexpr int assumed_pixel_width = 640;
constexpr int assumed_pixel_height = 480;

}  // namespace

// The size is rounded down to whole units and centred again in them: a real width of 1000 at unit
// width 16 gives 62 units, which start at 19 on a canvas of 100.
PixelArea fit_picture(int width, int height, int unit_width, int unit_height) {
  // In real pixels, then back to units.
  const PixelArea real = picture_place(width * unit_width, height * unit_height);
  PixelArea picture;
  picture.width = std::min(width, real.width / unit_width);
  picture.height = std::min(height, real.height / unit_height);
  picture.x = (width - picture.width) / 2;
  picture.y = (height - picture.height) / 2;
  return picture;
}

PictureScaler::PictureScaler(PixelArea picture, int canvas_width, int canvas_height)
    : picture_(picture) {
  auto map = [](int canvas_size, int start, int size, int source_size) {
    std::vector<int> source(static_cast<std::size_t>(std::max(canvas_size, 0)), -1);
    for (int at = 0; at < size; ++at) {
      const int canvas = start + at;
      // A part of the picture beyond the canvas is cut off here, which keeps the write inside the
      // table.
      if (canvas < 0 || canvas >= canvas_size) continue;
      source[static_cast<std::size_t>(canvas)] = source_under(at, size, source_size);
    }
    return source;
  };
  source_x_ = map(canvas_width, picture.x, picture.width, graphics_width);
  source_y_ = map(canvas_height, picture.y, picture.height, graphics_height);
}

void PictureScaler::render(const GraphicsScreen::Pixels& pixels, PixelArea area,
                           std::vector<std::uint8_t>& colours) const {
  colours.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  const GraphicsScreen::Pixels& unchanged = pixels;
  // The same screen can stand for both states because row() reads only the current one.
  const CanvasChange change(*this, pixels, unchanged, area);
  for (int y = 0; y < area.height; ++y)
    change.row(area.y + y, colours.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width));
}

// Each axis spans the first to the last canvas position showing the range, so a source column
// repeated at 10 and 11 gives start 10 and size 2. The model area must not start below 0, or the
// -1 entries could match.
PixelArea PictureScaler::canvas_area_of(PixelArea model_area) const {
  auto span = [](const std::vector<int>& source, int first, int last, int& start, int& size) {
    start = -1;
    size = 0;
    for (int at = 0; at < static_cast<int>(source.size()); ++at) {
      const int model = source[static_cast<std::size_t>(at)];
      if (model < first || model > last) continue;
      if (start < 0) start = at;
      size = at - start + 1;
    }
  };
  PixelArea area;
  span(source_x_, model_area.x, model_area.x + model_area.width - 1, area.x, area.width);
  span(source_y_, model_area.y, model_area.y + model_area.height - 1, area.y, area.height);
  // Scaling down can skip the whole model area; the start of -1 is then not handed out.
  if (area.empty()) return {};
  return area;
}

// y is a canvas row, but colours starts at the area's left edge and needs room for its width: with
// area x 10, colours[0] is canvas column 10.
void CanvasChange::row(int y, std::uint8_t* colours) const {
  const int source_y = scaler_.source_y(y);
  if (source_y < 0) {
    std::fill(colours, colours + area_.width, std::uint8_t{black});
    return;
  }
  const std::uint8_t* model = now_.data() + static_cast<std::ptrdiff_t>(source_y) * graphics_width;
  for (int x = 0; x < area_.width; ++x) {
    const int source_x = scaler_.source_x(area_.x + x);
    colours[x] = source_x < 0 ? std::uint8_t{black} : model[source_x];
  }
}

void CanvasChange::changed_row(int y, std::uint8_t* colours) const {
  const int source_y = scaler_.source_y(y);
  if (source_y < 0) {
    // Outside the picture the canvas stays black.
    std::fill(colours, colours + area_.width, kept_unit);
    return;
  }
  const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(source_y) * graphics_width;
  const std::uint8_t* model = now_.data() + start;
  const std::uint8_t* before = on_terminal_.data() + start;
  for (int x = 0; x < area_.width; ++x) {
    const int source_x = scaler_.source_x(area_.x + x);
    // The test for -1 must come first, as it guards both lookups. A pixel going from 1 to 4 yields
    // 4; one that stays 4 yields kept_unit.
    colours[x] = source_x < 0 || model[source_x] == before[source_x] ? kept_unit : model[source_x];
  }
}

CellPixels cell_pixels(const TerminalGeometry& geometry, const TerminalAnswers& answers) {
  const int rows = std::max(geometry.rows, 1);
  const int columns = std::max(geometry.columns, 1);
  int pixel_width = geometry.pixel_width;
  int pixel_height = geometry.pixel_height;
  // Width and height are replaced as a pair, so they come from one source. With neither source
  // known, 80 x 24 cells get 640 / 80 = 8 by 480 / 24 = 20 pixels.
  if (pixel_width <= 0 || pixel_height <= 0) {
    pixel_width = answers.text_area_width;
    pixel_height = answers.text_area_height;
  }
  if (pixel_width <= 0 || pixel_height <= 0) {
    pixel_width = assumed_pixel_width;
    pixel_height = assumed_pixel_height;
  }
  // At least 1, since KittyEncoder::draw divides by the cell's sides.
  return {std::max(pixel_width / columns, 1), std::max(pixel_height / rows, 1)};
}

ImageCanvas image_canvas(const TerminalGeometry& geometry, const TerminalAnswers& answers, int rows,
                         int largest_width, int largest_height) {
  ImageCanvas canvas;
  canvas.cell = cell_pixels(geometry, answers);
  const int columns = std::max(geometry.columns, 1);
  rows = std::max(rows, 1);
  // In 64 bits: cells of a terminal that claims 65535 pixels, times its cells.
  const auto room_width = static_cast<std::int64_t>(columns) * canvas.cell.width;
  const auto room_height = static_cast<std::int64_t>(rows) * canvas.cell.height;
  auto bounded = [](std::int64_t room, int largest) {
    std::int64_t side = std::min<std::int64_t>(room, largest_canvas_side);
    // A largest side of 0 sets no limit beyond the canvas's own.
    if (largest > 0) side = std::min<std::int64_t>(side, largest);
    return static_cast<int>(side);
  };
  canvas.width = bounded(room_width, largest_width);
  canvas.height = bounded(room_height, largest_height);
  // Centres the canvas: room for 1600 pixels and a width of 1000 give x 300. The cap keeps the
  // offset within an int.
  canvas.x = static_cast<int>(std::min<std::int64_t>((room_width - canvas.width) / 2, 1 << 30));
  canvas.y = static_cast<int>(std::min<std::int64_t>((room_height - canvas.height) / 2, 1 << 30));
  return canvas;
}

}  // namespace tally
