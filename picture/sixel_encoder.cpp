#include "picture/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <bit>

#include "vt/escape_sequences.h"
#include "console/pc_colours.h"

namespace tally {

namespace {

// The largest sixel image of a terminal that does not say (xterm's default,
// which does not answer XTSMGRAPHICS as a VT340): a larger one it drops
// whole, without a word.
constexpr int assumed_largest_image = 1000;
constexpr int band_height = 6;
constexpr char empty_sixel = '?';  // a sixel with no pixel set
// Registers 0 to 15 hold the PC colours of the same numbers.
constexpr int colour_count = pc_colour_count;

// A sixel colour register's value: each channel in whole percent.
int percent_of(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// count times the same sixel: repeated with "!" where that is shorter.
void append_run(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    esc::append_number(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// The bands of an image, from rows the caller renders one at a time.
// In each band the sixels go left to right, switching colour along the
// way; a column that holds pixels of several colours is finished in a
// further pass after a return to the band's start ("$"), for the colours
// left over there.
class BandWriter {
 public:
  // left: columns left alone before the band's own width ones.
  BandWriter(int left, int width, std::string& out)
      : left_(left),
        width_(width),
        out_(out),
        pending_(static_cast<std::size_t>(colour_count) * static_cast<std::size_t>(width)),
        colours_at_(static_cast<std::size_t>(width)) {}

  // The band's rows (up to six; kept_unit where nothing is drawn).
  void write_band(const std::vector<const std::uint8_t*>& rows, bool first_band) {
    if (!first_band) out_ += '-';
    for (int colour = 0; colour < colour_count; ++colour)
      if (band_colours_ & bit_of(colour))
        std::fill_n(pending_.begin() + static_cast<std::ptrdiff_t>(index(colour, 0)), width_, std::uint8_t{0});
    band_colours_ = 0;
    for (std::size_t bit = 0; bit < rows.size(); ++bit)
      for (int x = 0; x < width_; ++x) {
        const std::uint8_t colour = rows[bit][x];
        if (colour >= colour_count) continue;
        pending_[index(colour, x)] |= static_cast<std::uint8_t>(1u << bit);
        colours_at_[static_cast<std::size_t>(x)] |= bit_of(colour);
        band_colours_ |= bit_of(colour);
      }
    bool more = band_colours_ != 0;
    while (more) more = write_pass();
  }

 private:
  static std::uint16_t bit_of(int colour) { return static_cast<std::uint16_t>(1u << colour); }
  std::size_t index(int colour, int x) const {
    return static_cast<std::size_t>(colour) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  // One pass along the band; true when pixels are left for another.
  bool write_pass() {
    int x = 0;
    int skipped = left_;
    bool left_over = false;
    while (x < width_) {
      const std::uint16_t here = colours_at_[static_cast<std::size_t>(x)];
      if (here == 0) {
        ++skipped;
        ++x;
        continue;
      }
      // The register selected already where it has pixels here, else the
      // lowest that has.
      const int colour = colour_ >= 0 && (here & bit_of(colour_)) ? colour_ : std::countr_zero(here);
      if (skipped > 0) append_run(out_, empty_sixel, skipped);
      skipped = 0;
      if (colour != colour_) {
        out_ += '#';
        esc::append_number(out_, colour);
        colour_ = colour;
      }
      // This colour's sixels as far as they go unbroken.
      const std::uint16_t bit = bit_of(colour);
      while (x < width_ && (colours_at_[static_cast<std::size_t>(x)] & bit)) {
        const std::uint8_t bits = pending_[index(colour, x)];
        int run = 0;
        for (; x + run < width_; ++run) {
          std::uint16_t& at = colours_at_[static_cast<std::size_t>(x + run)];
          if (!(at & bit) || pending_[index(colour, x + run)] != bits) break;
          at = static_cast<std::uint16_t>(at & ~bit);
          if (at != 0) left_over = true;
        }
        append_run(out_, static_cast<char>(empty_sixel + bits), run);
        x += run;
      }
    }
    if (left_over) out_ += '$';
    return left_over;
  }

  int left_;
  int width_;
  std::string& out_;
  std::vector<std::uint8_t> pending_;       // six bits a column, per colour
  std::vector<std::uint16_t> colours_at_;   // per column, the colours with pixels left there
  std::uint16_t band_colours_ = 0;          // the colours of the band
  int colour_ = -1;                         // the register selected last
};

// Drawn over the picture, an image leaves alone what it does not set
// (P2 = 1), the rows of its last band below its height included. Alone, an
// image that sets every pixel needs no parameters at all.
enum class Ground { over_picture, alone };

// An image whose first left columns and top rows are left alone, then
// width x height pixels whose rows row_at renders into a buffer of width
// units. (A cell of a terminal that claims a huge size in pixels can hold
// thousands of rows and columns before the pixels that change: those cost
// a band separator or a skip each, never their rendering.)
template <typename RowAt>
void append_image(std::string& out, int left, int top, int width, int height, Ground ground, RowAt row_at) {
  // The colours used first: each register is set before the bands.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(band_height) * static_cast<std::size_t>(width));
  const std::vector<std::uint8_t> untouched(static_cast<std::size_t>(width), kept_unit);
  std::array<bool, colour_count> used{};
  bool any_kept = left > 0 || top > 0;
  std::string bands;
  BandWriter writer(left, width, bands);
  for (int band_top = 0; band_top < top + height; band_top += band_height) {
    if (band_top + band_height <= top) {
      if (band_top > 0) bands += '-';
      continue;
    }
    const int count = std::min(band_height, top + height - band_top);
    std::vector<const std::uint8_t*> band;
    for (int bit = 0; bit < count; ++bit) {
      const int image_y = band_top + bit;
      if (image_y < top) {
        band.push_back(untouched.data());
        continue;
      }
      std::uint8_t* row = rows.data() + static_cast<std::size_t>(bit) * static_cast<std::size_t>(width);
      row_at(image_y - top, row);
      for (int x = 0; x < width; ++x) {
        if (row[x] < colour_count) used[row[x]] = true;
        else any_kept = true;
      }
      band.push_back(row);
    }
    writer.write_band(band, band_top == 0);
  }
  out += ground == Ground::over_picture || any_kept ? sixel::image_start : sixel::opaque_image_start;
  out += "\"1;1;";
  esc::append_number(out, left + width);
  out += ';';
  esc::append_number(out, top + height);
  for (int colour = 0; colour < colour_count; ++colour) {
    if (!used[static_cast<std::size_t>(colour)]) continue;
    const Rgb& rgb = pc_palette[static_cast<std::size_t>(colour)];
    out += '#';
    esc::append_number(out, colour);
    out += ";2;";
    esc::append_number(out, percent_of(rgb.red));
    out += ';';
    esc::append_number(out, percent_of(rgb.green));
    out += ';';
    esc::append_number(out, percent_of(rgb.blue));
  }
  // The bands select their first register themselves.
  out += bands;
  out += esc::ST;
}

}  // namespace

std::string sixel_image(const std::vector<std::uint8_t>& colours, int width, int height) {
  std::string out;
  append_image(out, 0, 0, width, height, Ground::alone, [&](int y, std::uint8_t* row) {
    std::copy_n(colours.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width, row);
  });
  return out;
}

CanvasLayout SixelEncoder::lay_out(const TerminalGeometry& geometry) {
  // An image that reaches the last row scrolls the screen: it keeps off it.
  const int rows = std::max(geometry.rows - 1, 1);
  canvas_ = image_canvas(geometry, answers_, rows,
                         answers_.sixel_max_width > 0 ? answers_.sixel_max_width : assumed_largest_image,
                         answers_.sixel_max_height > 0 ? answers_.sixel_max_height : assumed_largest_image);
  return {canvas_.width, canvas_.height, 1, 1};
}

void SixelEncoder::draw(const CanvasChange& change, std::string& out) {
  const PixelArea& area = change.area();
  if (area.empty()) return;
  if (painting_ == SixelPainting::whole_cells) {
    draw_whole_cells(change, out);
    return;
  }
  // An image starts at a cell's top-left corner: the pixels between it and
  // the change are left as they are.
  const int x = canvas_.x + area.x;
  const int y = canvas_.y + area.y;
  const int left = x % canvas_.cell.width;
  const int top = y % canvas_.cell.height;
  esc::CUP(out, y / canvas_.cell.height + 1, x / canvas_.cell.width + 1);
  append_image(out, left, top, area.width, area.height, Ground::over_picture,
               [&](int y_in_area, std::uint8_t* row) { change.changed_row(area.y + y_in_area, row); });
}

void SixelEncoder::draw_whole_cells(const CanvasChange& change, std::string& out) {
  // A terminal that keeps one image per cell lets a later image in the cell
  // take the earlier one's place whole, its unset pixels showing the cell's
  // background rather than the picture beneath: every cell drawn in is
  // drawn whole.
  const PixelArea& area = change.area();
  const CellPixels cell = canvas_.cell;
  const int first_column = (canvas_.x + area.x) / cell.width;
  const int first_row = (canvas_.y + area.y) / cell.height;
  const int end_column = (canvas_.x + area.x + area.width + cell.width - 1) / cell.width;
  const int end_row = (canvas_.y + area.y + area.height + cell.height - 1) / cell.height;
  const int image_x = first_column * cell.width;
  const int image_y = first_row * cell.height;
  const int width = (end_column - first_column) * cell.width;
  const int height = (end_row - first_row) * cell.height;
  // The image's columns that lie on the canvas; the rest is the black
  // around the picture.
  const int canvas_left = std::max(image_x - canvas_.x, 0);
  const int canvas_right = std::min(image_x + width - canvas_.x, canvas_.width);
  const int inset = canvas_.x + canvas_left - image_x;
  const CanvasChange cells = change.over({canvas_left, 0, canvas_right - canvas_left, canvas_.height});
  esc::CUP(out, first_row + 1, first_column + 1);
  append_image(out, 0, 0, width, height, Ground::over_picture, [&](int y_in_image, std::uint8_t* row) {
    std::fill_n(row, width, std::uint8_t{black});
    const int canvas_y = image_y + y_in_image - canvas_.y;
    if (canvas_y >= 0 && canvas_y < canvas_.height) cells.row(canvas_y, row + inset);
  });
}

}  // namespace tally
