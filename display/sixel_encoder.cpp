#include "display/sixel_encoder.h"

#include <algorithm>
#include <array>

#include "console/escape_sequences.h"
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
  BandWriter(int width, std::string& out)
      : width_(width), out_(out), pending_(static_cast<std::size_t>(colour_count) * static_cast<std::size_t>(width)) {}

  // The band's rows (up to six; kept_unit where nothing is drawn).
  void write_band(const std::vector<const std::uint8_t*>& rows, bool first_band) {
    if (!first_band) out_ += '-';
    std::fill(pending_.begin(), pending_.end(), std::uint8_t{0});
    bool any = false;
    for (std::size_t bit = 0; bit < rows.size(); ++bit)
      for (int x = 0; x < width_; ++x) {
        const std::uint8_t colour = rows[bit][x];
        if (colour >= colour_count) continue;
        pending_[index(colour, x)] |= static_cast<std::uint8_t>(1u << bit);
        any = true;
      }
    while (any) any = write_pass();
  }

 private:
  std::size_t index(int colour, int x) const {
    return static_cast<std::size_t>(colour) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  // One pass along the band; true when pixels are left for another.
  bool write_pass() {
    int x = 0;
    int skipped = 0;
    bool left_over = false;
    while (x < width_) {
      int colour = -1;
      if (colour_ >= 0 && pending_[index(colour_, x)] != 0) colour = colour_;
      for (int c = 0; c < colour_count && colour < 0; ++c)
        if (pending_[index(c, x)] != 0) colour = c;
      if (colour < 0) {
        ++skipped;
        ++x;
        continue;
      }
      for (int c = 0; c < colour_count; ++c)
        if (c != colour && pending_[index(c, x)] != 0) left_over = true;
      if (skipped > 0) append_run(out_, empty_sixel, skipped);
      skipped = 0;
      if (colour != colour_) {
        out_ += '#';
        esc::append_number(out_, colour);
        colour_ = colour;
      }
      // This colour's sixels as far as they go unbroken.
      while (x < width_ && pending_[index(colour, x)] != 0) {
        const std::uint8_t bits = pending_[index(colour, x)];
        int run = 0;
        while (x + run < width_ && pending_[index(colour, x + run)] == bits) {
          pending_[index(colour, x + run)] = 0;
          for (int c = 0; c < colour_count; ++c)
            if (c != colour && pending_[index(c, x + run)] != 0) left_over = true;
          ++run;
        }
        append_run(out_, static_cast<char>(empty_sixel + bits), run);
        x += run;
      }
    }
    if (left_over) out_ += '$';
    return left_over;
  }

  int width_;
  std::string& out_;
  std::vector<std::uint8_t> pending_;  // six bits a column, per colour
  int colour_ = -1;                    // the register selected last
};

// Drawn over the picture, an image leaves alone what it does not set
// (P2 = 1), the rows of its last band below its height included. Alone, an
// image that sets every pixel needs no parameters at all.
enum class Ground { over_picture, alone };

// An image of width x height pixels whose rows row_at renders into a
// buffer of width units.
template <typename RowAt>
void append_image(std::string& out, int width, int height, Ground ground, RowAt row_at) {
  // The colours used first: each register is set before the bands.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(band_height) * static_cast<std::size_t>(width));
  std::array<bool, colour_count> used{};
  bool any_kept = false;
  std::string bands;
  BandWriter writer(width, bands);
  for (int top = 0; top < height; top += band_height) {
    const int count = std::min(band_height, height - top);
    std::vector<const std::uint8_t*> band;
    for (int bit = 0; bit < count; ++bit) {
      std::uint8_t* row = rows.data() + static_cast<std::size_t>(bit) * static_cast<std::size_t>(width);
      row_at(top + bit, row);
      for (int x = 0; x < width; ++x) {
        if (row[x] < colour_count) used[row[x]] = true;
        else any_kept = true;
      }
      band.push_back(row);
    }
    writer.write_band(band, top == 0);
  }
  out += ground == Ground::over_picture || any_kept ? sixel::image_start : sixel::opaque_image_start;
  out += "\"1;1;";
  esc::append_number(out, width);
  out += ';';
  esc::append_number(out, height);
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
  append_image(out, width, height, Ground::alone, [&](int y, std::uint8_t* row) {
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
  // An image starts at a cell's top-left corner: the pixels between it and
  // the change are left as they are.
  const int x = canvas_.x + area.x;
  const int y = canvas_.y + area.y;
  const int left = x % canvas_.cell.width;
  const int top = y % canvas_.cell.height;
  esc::CUP(out, y / canvas_.cell.height + 1, x / canvas_.cell.width + 1);
  append_image(out, left + area.width, top + area.height, Ground::over_picture, [&](int image_y, std::uint8_t* row) {
    std::fill(row, row + left, kept_unit);
    if (image_y < top)
      std::fill(row + left, row + left + area.width, kept_unit);
    else
      change.changed_row(area.y + image_y - top, row + left);
  });
}

}  // namespace tally
