/*
 * Turns the graphics screen's colour numbers into terminal output as kitty images, sixel images or
 * half-block cells. Opening the presenter queries the terminal once and picks one of the three;
 * laying out then builds the tables that map canvas units to model pixels. Each frame is compared
 * with a copy of the last one sent, the box of changed pixels is mapped to the canvas, and that
 * part alone is encoded, unless the terminal's screen or size has changed, which brings a new
 * layout and a full redraw. A layout has to be followed by a full draw, since it moves the origin
 * and forgets the painted cells.
 */
#include "display/terminal_picture.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "console/cp437.h"
#include "console/escape_sequences.h"
#include "console/pc_colours.h"
#include "display/kitty_encoder.h"
#include "display/sixel_encoder.h"

namespace tally {

namespace {

// Answers to the start-up queries: every terminal answers DA1 at once, so
// this only matters for one that does not.
constexpr int query_timeout_ms = 100;
// A terminal that tells nothing of its pixels is taken to be this large.
constexpr int assumed_pixel_width = 640;
constexpr int assumed_pixel_height = 480;
// The largest sixel image of a terminal that does not say (xterm's default,
// which does not answer XTSMGRAPHICS as a VT340).
constexpr int assumed_sixel_max = 1000;
// kitty: past this many images on screen, one of the whole picture
// replaces them all.
constexpr std::size_t most_kitty_images = 64;
// kitty's largest chunk of base64 data per escape code.
constexpr std::size_t kitty_chunk = 4096;
constexpr int sixel_band = 6;
constexpr char sixel_empty = '?';  // a sixel with no pixel set

constexpr char base64_digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four digits. One byte left over gives two digits and two '=', two give three
// digits and one '=', so the length is a multiple of four: the single byte 255 becomes "/w==".
std::string base64(const unsigned char* data, std::size_t length) {
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= length; at += 3) {
    const unsigned value = unsigned{data[at]} << 16 | unsigned{data[at + 1]} << 8 | data[at + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += base64_digits[(value >> shift) & 63];
  }
  if (at < length) {
    const unsigned value =
        unsigned{data[at]} << 16 | (at + 1 < length ? unsigned{data[at + 1]} << 8 : 0u);
    out += base64_digits[(value >> 18) & 63];
    out += base64_digits[(value >> 12) & 63];
    out += at + 1 < length ? base64_digits[(value >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A sixel colour register's value: each channel in whole percent.
int percent_of(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

// A repeat costs at least three characters ('!', the number, the sixel), so it saves output from a
// count of four on: "!4~" against "~~~~".
void append_sixel_run(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    esc::append_number(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// Adds key=value to a kitty control list, with a comma unless the list has only just begun. It
// looks at the last character, so out must not be empty.
void append_key(std::string& out, char key, long value) {
  if (out.back() != ';' && out.back() != 'G') out += ',';
  out += key;
  out += '=';
  esc::append_number(out, static_cast<int>(value));
}

}  // namespace

// kitty wins when a terminal offers both. A terminal that answers nothing ends up with cells,
// which need no image support.
TerminalGraphics choose_terminal_graphics(const TerminalAnswers& answers) {
  if (kitty::query_answered(answers)) return TerminalGraphics::kitty;
  if (answers.has_device_attribute(sixel::device_attribute)) return TerminalGraphics::sixel;
  return TerminalGraphics::cells;
}

// The size is found in real pixels because units need not be square, then rounded down to whole
// units. The position is worked out afresh in units. For 80 x 50 units of 16 x 16 the real canvas
// is 1280 x 800, its 4:3 picture about 1066 wide, so the result is 66 x 50 units at x = 7, y = 0.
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
  // One table per axis is enough, since a unit's column and row are looked up independently. Units
  // the picture does not cover keep -1, and parts of a picture beyond the canvas are left out.
  auto map = [](int canvas_size, int start, int size, int source_size) {
    std::vector<int> source(static_cast<std::size_t>(std::max(canvas_size, 0)), -1);
    for (int at = 0; at < size; ++at) {
      const int canvas = start + at;
      if (canvas < 0 || canvas >= canvas_size) continue;
      source[static_cast<std::size_t>(canvas)] = source_under(at, size, source_size);
    }
    return source;
  };
  source_x_ = map(canvas_width, picture.x, picture.width, graphics_width);
  source_y_ = map(canvas_height, picture.y, picture.height, graphics_height);
}

// The area must lie within the canvas, as the tables are indexed without a check. The caller's
// buffer is resized to fit, so one buffer can serve areas of different sizes.
void PictureScaler::render(const GraphicsScreen::Pixels& pixels, PixelArea area,
                           std::vector<std::uint8_t>& colours) const {
  colours.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  std::uint8_t* out = colours.data();
  for (int y = area.y; y < area.y + area.height; ++y) {
    const int source_y = source_y_[static_cast<std::size_t>(y)];
    // The whole row is above or below the picture: black, with no look at the columns.
    if (source_y < 0) {
      std::fill(out, out + area.width, std::uint8_t{black});
      out += area.width;
      continue;
    }
    const std::uint8_t* row = pixels.data() + static_cast<std::ptrdiff_t>(source_y) * graphics_width;
    for (int x = area.x; x < area.x + area.width; ++x) {
      const int source_x = source_x_[static_cast<std::size_t>(x)];
      *out++ = source_x < 0 ? std::uint8_t{black} : row[source_x];
    }
  }
}

// Searches the tables backwards, from model pixels to canvas units. When the picture is smaller
// than the model some model columns and rows are shown by no unit; a change in only those gives an
// empty area, and nothing needs drawing.
PixelArea PictureScaler::canvas_area_of(PixelArea model_area) const {
  auto span = [](const std::vector<int>& source, int first, int last, int& start, int& size) {
    start = -1;
    size = 0;
    for (int at = 0; at < static_cast<int>(source.size()); ++at) {
      const int model = source[static_cast<std::size_t>(at)];
      if (model < first || model > last) continue;
      if (start < 0) start = at;
      // Stretches the span to the latest match. The samples rise along the axis, so the matches
      // lie side by side.
      size = at - start + 1;
    }
  };
  PixelArea area;
  span(source_x_, model_area.x, model_area.x + model_area.width - 1, area.x, area.width);
  span(source_y_, model_area.y, model_area.y + model_area.height - 1, area.y, area.height);
  if (area.empty()) return {};
  return area;
}

// Each colour in a band is drawn in a pass of its own over the same six rows. Colours must be
// below pc_colour_count, as they index the register tables, and the vector must hold width x
// height of them.
std::string sixel_image(const std::vector<std::uint8_t>& colours, int width, int height) {
  std::string out(sixel::image_start);
  out += "\"1;1;";
  esc::append_number(out, width);
  out += ';';
  esc::append_number(out, height);
  std::array<bool, pc_colour_count> used{};
  // Only registers the image uses are defined, which keeps small updates short.
  for (const std::uint8_t colour : colours) used[colour] = true;
  for (int colour = 0; colour < pc_colour_count; ++colour) {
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
  std::vector<char> line(static_cast<std::size_t>(width));
  for (int top = 0; top < height; top += sixel_band) {
    // '-' moves down to the next band; it stands between bands, so none follows the last.
    if (top > 0) out += '-';
    // The last band may be short: of 400 rows, 66 bands take 396 and the last has 4, so its two
    // lowest bits stay clear.
    const int rows = std::min(sixel_band, height - top);
    std::array<bool, pc_colour_count> in_band{};
    for (int y = top; y < top + rows; ++y)
      for (int x = 0; x < width; ++x)
        in_band[colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)]] = true;
    bool first_colour = true;
    for (int colour = 0; colour < pc_colour_count; ++colour) {
      if (!in_band[static_cast<std::size_t>(colour)]) continue;
      // The line holds one six-bit mask per column for this colour, with bit 0 as the top row. It
      // has to be emptied for each colour, since the bits are only ever added.
      std::fill(line.begin(), line.end(), '\0');
      for (int bit = 0; bit < rows; ++bit) {
        const std::uint8_t* row =
            colours.data() + static_cast<std::size_t>(top + bit) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x)
          if (row[x] == colour) line[static_cast<std::size_t>(x)] |= static_cast<char>(1 << bit);
      }
      // '$' returns to the left edge of the same band, so this colour fills in the pixels the ones
      // before it left alone.
      if (!first_colour) out += '$';
      first_colour = false;
      out += '#';
      esc::append_number(out, colour);
      // Trailing columns without this colour are dropped: unset pixels change nothing, and the
      // next '$' or '-' goes back to the left edge anyway.
      int end = width;
      while (end > 0 && line[static_cast<std::size_t>(end - 1)] == 0) --end;
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && line[static_cast<std::size_t>(x + run)] == line[static_cast<std::size_t>(x)])
          ++run;
        // The mask is added to '?': all six pixels set give 63 + 63 = 126, '~', and the top four
        // alone 63 + 15 = 78, 'N'.
        append_sixel_run(out, static_cast<char>(sixel_empty + line[static_cast<std::size_t>(x)]), run);
        x += run;
      }
    }
  }
  out += esc::ST;
  return out;
}

// Expands the colour numbers to RGB, deflates them, and sends the base64 text in as many escape
// codes as it takes. The size in pixels goes along, because the raw data does not carry it.
std::string kitty_image(const std::vector<std::uint8_t>& colours, int width, int height,
                        std::uint32_t id, int z_index) {
  std::vector<unsigned char> rgb;
  rgb.reserve(colours.size() * 3);
  for (const std::uint8_t colour : colours) {
    const Rgb& value = pc_palette[colour];
    rgb.push_back(value.red);
    rgb.push_back(value.green);
    rgb.push_back(value.blue);
  }
  // The bound is the worst case, so the buffer holds any result; compress2 then sets packed_size
  // to the bytes really used.
  uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, rgb.data(), static_cast<uLong>(rgb.size()),
                Z_BEST_SPEED) != Z_OK)
    packed_size = 0;
  const std::string data = base64(packed.data(), packed_size);

  std::string out(kitty::graphics_start);
  out += "a=T,f=24,o=z,t=d,q=2,C=1";
  append_key(out, 's', width);
  append_key(out, 'v', height);
  append_key(out, 'i', static_cast<long>(id));
  append_key(out, 'z', z_index);
  // Only the first escape code has the image's keys, the later ones just m. The chunk size is a
  // multiple of four, so no base64 group is split. 10000 digits go out as 4096, 4096 and 1808,
  // with m = 1, 1 and 0. The test for at == 0 gives empty data one escape code too.
  for (std::size_t at = 0; at < data.size() || at == 0; at += kitty_chunk) {
    if (at > 0) out += kitty::graphics_start;
    const bool last = at + kitty_chunk >= data.size();
    if (at > 0) out += "m=";
    else out += ",m=";
    out += last ? '0' : '1';
    out += ';';
    out.append(data, at, kitty_chunk);
    out += esc::ST;
    if (data.empty()) break;
  }
  return out;
}

std::string kitty_delete(std::uint32_t id) {
  std::string out(kitty::graphics_start);
  out += "a=d,d=I,q=2";
  append_key(out, 'i', static_cast<long>(id));
  out += esc::ST;
  return out;
}

// Appends the bare parameter without the escape code around it, so that a caller can join
// foreground and background in one SGR.
void append_colour_parameter(std::string& out, int pc_colour, bool foreground, bool true_colour) {
  if (true_colour) {
    const Rgb& rgb = pc_palette[static_cast<std::size_t>(pc_colour)];
    out += foreground ? "38;2;" : "48;2;";
    esc::append_number(out, rgb.red);
    out += ';';
    esc::append_number(out, rgb.green);
    out += ';';
    esc::append_number(out, rgb.blue);
    return;
  }
  // Without true colour the terminal's own sixteen colours are used, numbered in ANSI order. The
  // bright ones have a range of their own: ansi = bright + 4 gives 94 as foreground and 104 as
  // background.
  const int ansi = pc_to_ansi_colour(pc_colour);
  esc::append_number(out, ansi < bright ? (foreground ? 30 : 40) + ansi
                                        : (foreground ? 90 : 100) + ansi - bright);
}

// Every cell starts as -1, which no pair of colours produces, so a first paint without a clear
// before it sends them all.
CellPainter::CellPainter(int rows, int columns, bool true_colour)
    : rows_(rows),
      columns_(columns),
      true_colour_(true_colour),
      shown_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), -1) {}

// To be called only when the output has reset the attributes, set a black background and erased
// the screen. The cells then count as black over black, and the background is known while the
// foreground is not.
void CellPainter::cleared_to_black() {
  std::fill(shown_.begin(), shown_.end(), std::int16_t{0});
  foreground_ = -1;
  background_ = black;
}

// Sends only what differs from the colours last set. A foreground of -1 means that it does not
// matter, as for blanks, and leaves the remembered one in force.
void CellPainter::set_colours(std::string& out, int foreground, int background) {
  std::string parameters;
  if (foreground >= 0 && foreground != foreground_) {
    append_colour_parameter(parameters, foreground, true, true_colour_);
    foreground_ = foreground;
  }
  if (background != background_) {
    if (!parameters.empty()) parameters += ';';
    append_colour_parameter(parameters, background, false, true_colour_);
    background_ = background;
  }
  if (!parameters.empty()) esc::SGR(out, parameters);
}

void CellPainter::paint(const std::vector<std::uint8_t>& colours, int first_row, int last_row,
                        std::string& out) {
  const auto width = static_cast<std::size_t>(columns_);
  const std::string_view half_block = cp437_to_utf8(cp437_upper_half_block);
  for (int row = std::max(first_row, 0); row <= std::min(last_row, rows_ - 1); ++row) {
    const std::uint8_t* top = colours.data() + static_cast<std::size_t>(2 * row) * width;
    const std::uint8_t* bottom = top + width;
    std::int16_t* shown = shown_.data() + static_cast<std::size_t>(row) * width;
    int at_column = -1;  // where the cursor stands on this row, -1 unknown
    for (int column = 0; column < columns_;) {
      // Both colours in one number: 15 over 1 is 15 * 16 + 1 = 241.
      const auto wanted = static_cast<std::int16_t>(top[column] * pc_colour_count + bottom[column]);
      if (shown[column] == wanted) {
        ++column;
        continue;
      }
      // Moves only when the cursor is not already there. A step right along the row is relative
      // and usually shorter; with the position unknown the move is absolute.
      if (at_column != column) {
        if (at_column >= 0 && column > at_column)
          esc::CUF(out, column - at_column);
        else
          esc::CUP(out, row + 1, column + 1);
      }
      if (top[column] != bottom[column]) {
        set_colours(out, top[column], bottom[column]);
        out += half_block;
        shown[column] = wanted;
        ++column;
        // After the last column the cursor does not move past the edge, so its place counts as
        // unknown.
        at_column = column < columns_ ? column : -1;
        continue;
      }
      // A run of changed cells in one colour: erased in that background.
      int run = 1;
      // The run ends at a cell that already shows the colour, so that nothing right is sent again.
      while (column + run < columns_ && top[column + run] == top[column] &&
             bottom[column + run] == top[column] && shown[column + run] != wanted)
        ++run;
      set_colours(out, -1, top[column]);
      // Up to three blanks are shorter as spaces, which also carry the cursor along. Longer runs,
      // and those that reach the right edge, are erased instead; that leaves the cursor at the
      // start of the run.
      if (run < 4 && column + run < columns_) {
        out.append(static_cast<std::size_t>(run), ' ');
        at_column = column + run;
      } else {
        esc::ECH(out, run);
        at_column = column;
      }
      std::fill(shown + column, shown + column + run, wanted);
      column += run;
    }
  }
}

TerminalGraphicsPresenter::TerminalGraphicsPresenter(TerminalDevice& device)
    : device_(device) {}

// The order matters: the answers choose the way of drawing, the layout depends on that choice, and
// the first draw on the layout.
bool TerminalGraphicsPresenter::open() {
  if (!device_.has_screen_terminal()) return false;
  device_.take_terminal();
  // Blank first, so that a query a terminal does not know lands on a clean screen.
  device_.send_raw(esc::Joined<esc::SGR_reset, esc::ED_all, esc::CUP_home>::text);
  const TerminalGeometry geometry = device_.geometry();
  std::string queries(kitty::query);
  if (geometry.pixel_width <= 0 || geometry.pixel_height <= 0)
    queries += esc::XTWINOPS_report_pixels;
  queries += esc::XTSMGRAPHICS_sixel_geometry;
  // Asked last, so that its answer comes after those to the other queries.
  queries += esc::DA1_request;
  const TerminalAnswers answers = device_.query(queries, query_timeout_ms);
  graphics_ = choose_terminal_graphics(answers);
  reported_width_ = answers.text_area_width;
  reported_height_ = answers.text_area_height;
  sixel_max_width_ = answers.sixel_max_width;
  sixel_max_height_ = answers.sixel_max_height;
  device_.show_own_picture(ScreenAtEnd::blank, graphics_ == TerminalGraphics::kitty
                                                    ? kitty::delete_all
                                                    : std::string_view());
  // Read once the screen has been taken over, so that draw_frame sees only later changes as a
  // reason to start afresh.
  screen_generation_ = device_.screen_generation();
  lay_out();
  GraphicsScreen black_screen;
  black_screen.open();
  std::string out;
  draw_all(black_screen, out);
  device_.send_raw(out);
  // Has to match the black picture just sent, since the first frame is compared with it.
  shown_.fill(black);
  everything_stale_ = false;
  return true;
}

void TerminalGraphicsPresenter::lay_out() {
  geometry_ = device_.geometry();
  const int rows = std::max(geometry_.rows, 1);
  const int columns = std::max(geometry_.columns, 1);
  if (graphics_ == TerminalGraphics::cells) {
    // Two pixels a cell; a cell is about twice as high as it is wide unless
    // the terminal says otherwise.
    int unit_width = 1;
    int unit_height = 1;
    if (geometry_.pixel_width > 0 && geometry_.pixel_height > 0) {
      // A unit is a cell wide and half a cell high. Both sides are doubled to avoid halving an odd
      // cell height; only their ratio counts. Cells of 8 x 16 pixels give 16 x 16, a square unit.
      unit_width = 2 * (geometry_.pixel_width / columns);
      unit_height = geometry_.pixel_height / rows;
      if (unit_width <= 0 || unit_height <= 0) unit_width = unit_height = 1;
    }
    scaler_ = PictureScaler(fit_picture(columns, 2 * rows, unit_width, unit_height), columns,
                            2 * rows);
    cells_ = CellPainter(rows, columns, device_.true_colour());
    return;
  }
  int pixel_width = geometry_.pixel_width;
  int pixel_height = geometry_.pixel_height;
  // The pixel size comes from the device if it knows it, else from the terminal's answer, else
  // from the assumed size.
  if (pixel_width <= 0 || pixel_height <= 0) {
    pixel_width = reported_width_;
    pixel_height = reported_height_;
  }
  if (pixel_width <= 0 || pixel_height <= 0) {
    pixel_width = assumed_pixel_width;
    pixel_height = assumed_pixel_height;
  }
  // Rounded down: 1000 pixels over 80 columns make cells of 12, and the canvas is 960 wide. At
  // least 1, because these are divided by later.
  cell_width_ = std::max(pixel_width / columns, 1);
  cell_height_ = std::max(pixel_height / rows, 1);
  // A sixel image that reaches the last row scrolls the screen: keep off it.
  const int usable_rows = graphics_ == TerminalGraphics::sixel ? std::max(rows - 1, 1) : rows;
  int canvas_width = columns * cell_width_;
  int canvas_height = usable_rows * cell_height_;
  if (graphics_ == TerminalGraphics::sixel) {
    // A larger image the terminal drops whole (xterm, without a word).
    canvas_width = std::min(canvas_width, sixel_max_width_ > 0 ? sixel_max_width_ : assumed_sixel_max);
    canvas_height =
        std::min(canvas_height, sixel_max_height_ > 0 ? sixel_max_height_ : assumed_sixel_max);
  }
  // A canvas smaller than the terminal sits in its middle, by whole cells.
  origin_column_ = (columns * cell_width_ - canvas_width) / 2 / cell_width_;
  // Rounded down to whole cells, as an image can only start at one. Across, a 1920 pixel terminal
  // with cells of 8 and a limit of 1000 starts at column 920 / 2 / 8 = 57.
  origin_row_ = (usable_rows * cell_height_ - canvas_height) / 2 / cell_height_;
  scaler_ = PictureScaler(fit_picture(canvas_width, canvas_height), canvas_width, canvas_height);
}

// Starts from nothing: whatever the terminal showed is erased, and the records of images and cells
// are reset to match.
void TerminalGraphicsPresenter::draw_all(const GraphicsScreen& screen, std::string& out) {
  if (graphics_ == TerminalGraphics::kitty) {
    out += kitty::delete_all;
    kitty_images_.clear();
  }
  // Without wrapping, output in the last column cannot run on to the next row and scroll the
  // screen.
  out += esc::DECAWM_off;
  out += esc::DECTCEM_hide;
  // The terminal black all over, the picture then on top.
  std::string black_background;
  append_colour_parameter(black_background, black, false, device_.true_colour());
  out += esc::SGR_reset;
  // The background has to be set before the erase, which fills the screen with it.
  esc::SGR(out, black_background);
  out += esc::ED_all;
  if (graphics_ == TerminalGraphics::cells) cells_.cleared_to_black();
  draw_area(screen, scaler_.picture(), out);
}

void TerminalGraphicsPresenter::draw_area(const GraphicsScreen& screen, PixelArea area, std::string& out) {
  if (area.empty()) return;
  if (graphics_ == TerminalGraphics::cells) {
    // The whole canvas is rendered because paint finds its rows by counting from the top of it.
    // The area only limits the rows; within them the cell diff skips what has not changed.
    scaler_.render(screen.pixels(), {0, 0, scaler_.canvas_width(), scaler_.canvas_height()},
                   colours_);
    // Pixel rows to cell rows: y = 5 with height 3 covers pixels 5 to 7, so cell rows 2 to 3.
    cells_.paint(colours_, area.y / 2, (area.y + area.height - 1) / 2, out);
    return;
  }
  // Images start at a cell's top-left corner: whole cells around the area.
  const int first_column = area.x / cell_width_;
  const int first_row = area.y / cell_height_;
  const int end_x = std::min(area.x + area.width, scaler_.canvas_width());
  const int end_y = std::min(area.y + area.height, scaler_.canvas_height());
  PixelArea cells{first_column * cell_width_, first_row * cell_height_, 0, 0};
  // The far edges are rounded up to whole cells, but not past the canvas, which a sixel limit may
  // end inside a cell. With cells 8 wide, x = 13 and width 6 become x = 8 and width 16.
  cells.width = std::min((end_x + cell_width_ - 1) / cell_width_ * cell_width_,
                         scaler_.canvas_width()) - cells.x;
  cells.height = std::min((end_y + cell_height_ - 1) / cell_height_ * cell_height_,
                          scaler_.canvas_height()) - cells.y;
  if (cells.empty()) return;
  scaler_.render(screen.pixels(), cells, colours_);
  esc::CUP(out, origin_row_ + first_row + 1, origin_column_ + first_column + 1);
  if (graphics_ == TerminalGraphics::sixel) {
    out += sixel_image(colours_, cells.width, cells.height);
    return;
  }
  const std::uint32_t id = next_kitty_id_++;
  // Skips 0 when the counter wraps, since an image id must not be zero.
  if (next_kitty_id_ == 0) next_kitty_id_ = 1;
  // The rising stacking order puts each new image over the older ones it overlaps.
  out += kitty_image(colours_, cells.width, cells.height, id, next_z_index_++);
  kitty_images_.push_back(id);
}

void TerminalGraphicsPresenter::draw_frame(const GraphicsScreen& screen) {
  if (device_.screen_generation() != screen_generation_) {
    screen_generation_ = device_.screen_generation();
    everything_stale_ = true;
  }
  // After a resize or a new screen the last frame says nothing of what the terminal shows, so a
  // diff against it would leave gaps.
  if (everything_stale_ || device_.geometry() != geometry_) {
    lay_out();
    std::string out;
    draw_all(screen, out);
    device_.send_raw(out);
    shown_ = screen.pixels();
    everything_stale_ = false;
    return;
  }
  // The model's rows and columns that changed since the last frame.
  const GraphicsScreen::Pixels& pixels = screen.pixels();
  // One box round all changes: two distant changed pixels also bring along everything between
  // them.
  int first_row = -1;
  int last_row = -1;
  int first_column = graphics_width;
  int last_column = -1;
  for (int y = 0; y < graphics_height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * graphics_width;
    const std::uint8_t* now = pixels.data() + start;
    const std::uint8_t* before = shown_.data() + start;
    // Rows that are equal go no further, so the two scans below are certain to meet a differing
    // pixel and need no bounds check.
    if (std::memcmp(now, before, graphics_width) == 0) continue;
    if (first_row < 0) first_row = y;
    last_row = y;
    int left = 0;
    while (now[left] == before[left]) ++left;
    int right = graphics_width - 1;
    while (now[right] == before[right]) --right;
    first_column = std::min(first_column, left);
    last_column = std::max(last_column, right);
  }
  if (first_row < 0) return;
  // Updated even if the change falls between the sampled pixels and draws nothing; those pixels
  // are not visible at this scale.
  shown_ = pixels;
  const PixelArea changed = scaler_.canvas_area_of(
      {first_column, first_row, last_column - first_column + 1, last_row - first_row + 1});
  std::string out;
  if (graphics_ == TerminalGraphics::kitty && kitty_images_.size() >= most_kitty_images) {
    // One image of the whole picture over the many, which then go.
    std::vector<std::uint32_t> old_images;
    // Leaves the list empty, so that afterwards it holds just the new whole picture. The old
    // images are deleted after that one is drawn, so the picture is covered throughout.
    old_images.swap(kitty_images_);
    draw_area(screen, scaler_.picture(), out);
    for (const std::uint32_t id : old_images) out += kitty_delete(id);
  } else {
    draw_area(screen, changed, out);
  }
  device_.send_raw(out);
}

void TerminalGraphicsPresenter::line_drawn(const GraphicsScreen& screen, const LineDrawn& line) {
  const std::optional<SweepPace::Clock::time_point> show_at = pace_.line_drawn(line);
  if (!show_at) return;
  SweepPace::wait_until(*show_at);
  draw_frame(screen);
  pace_.frame_shown();
}

}  // namespace tally
