/*
 * Turns the bytes a program sends to a terminal back into pixels that tests can compare.
 * PictureTerminal::feed cuts the bytes into escape sequences and passes each finished one to csi,
 * sixel or kitty, which share the cursor cell that CUP sets. csi and sixel paint straight into
 * erased_, while kitty keeps its images in a list, so that they can be deleted again; picture lays
 * that list over a copy of erased_. Printed text is skipped and does not move the cursor, so an
 * image lands where the last CUP put it. half_block_pixels gives pixels for a screen of character
 * cells instead, and answer_queries_as supplies the replies a program waits for.
 */
#include "tests/support/graphics_decoders.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace tally::e2e {

namespace {

// An empty field becomes -1, so that callers can tell it from a 0: "5;;7" gives 5, -1, 7. The last
// field is pushed after the loop, so the result has at least one value even for an empty text;
// sixel relies on this when it reads values[0].
std::vector<long> numbers(std::string_view text) {
  std::vector<long> values;
  long value = 0;
  bool any = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      values.push_back(any ? value : -1);
      value = 0;
      any = false;
    }
  }
  values.push_back(any ? value : -1);
  return values;
}

// Characters outside the alphabet, such as the = padding, are skipped, and bits left over at the
// end that do not fill a byte are dropped.
std::string from_base64(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const char c : text) {
    const int d = digit(c);
    if (d < 0) continue;
    // Six bits come in per digit and eight go out as soon as they are there. For "TW" the digits
    // 19 and 22 make 1238 in 12 bits; shifted right by 4 that is 77, 'M', and 4 bits wait for the
    // next digit. Bytes already sent stay in the upper bits, where the mask hides them.
    value = value << 6 | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// A sixel register's colour as xterm makes it from whole percents.
int from_percent(long percent) { return static_cast<int>((percent * 255 + 50) / 100); }

// The 16 ANSI colours by number, as the xterm palette has them, for SGR 40-47 / 100-107.
Pixel ansi_colour(int index) {
  static const Pixel table[16] = {
      {0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
      {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
      {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
      {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  // The index is not checked: csi passes 0 to 7 for 40-47 and 8 to 15 for 100-107.
  return table[index];
}

}  // namespace

std::vector<int> half_block_pixels(const VtermScreen& screen) {
  auto pc_colour = [](int terminal_colour) {
    // From 1000 up the number is a 24-bit RGB value plus 1000: 11163880 is 0xAA5500, brown, PC
    // colour 6. The match is exact, without tolerance.
    if (terminal_colour >= 1000) {
      const int rgb = terminal_colour - 1000;
      return pc_colour_number({rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF});
    }
    // Below 1000 it is an ANSI index, looked up backwards: ANSI 4 is found at n = 1, PC blue.
    for (int n = 0; n < 16; ++n)
      if (ansi_for_pc[n] == terminal_colour) return n;
    return -1;
  };
  const int columns = screen.columns();
  std::vector<int> pixels(static_cast<std::size_t>(columns) * 2 * static_cast<std::size_t>(screen.rows()));
  for (int row = 1; row <= screen.rows(); ++row)
    for (int column = 1; column <= columns; ++column) {
      const ScreenCell cell = screen.cell(row, column);
      const int background = pc_colour(cell.background);
      const int top = cell.text == "\xE2\x96\x80" ? pc_colour(cell.foreground) : background;
      // Cells count from 1 and pixels from 0, with two pixel rows to a cell row. On 80 columns,
      // row 2 column 3 fills pixels 162 and 242.
      pixels[static_cast<std::size_t>((2 * row - 2) * columns + column - 1)] = top;
      pixels[static_cast<std::size_t>((2 * row - 1) * columns + column - 1)] = background;
    }
  return pixels;
}

std::size_t PictureTerminal::kitty_layers() const {
  std::vector<int> layers;
  for (const KittyImage& image : kitty_)
    if (std::find(layers.begin(), layers.end(), image.z_index) == layers.end()) layers.push_back(image.z_index);
  return layers.size();
}

std::string answer_queries_as(GraphicsProtocol protocol, std::string_view output) {
  const bool kitty = protocol == GraphicsProtocol::kitty;
  std::string reply;
  // kitty answers its graphics query; both answer DA1, a sixel terminal with a 4.
  if (kitty && output.find("a=q") != std::string_view::npos) reply += "\x1b_Gi=31;OK\x1b\\";
  if (output.find("\x1b[c") != std::string_view::npos) reply += kitty ? "\x1b[?62;22c" : "\x1b[?62;4;22c";
  return reply;
}

// erased_ holds one pixel per screen pixel, row after row: 25 rows of 80 cells, each 8 by 16, make
// 400 rows of 640.
PictureTerminal::PictureTerminal(int rows, int columns, int cell_width, int cell_height)
    : rows_(rows),
      columns_(columns),
      cell_width_(cell_width),
      cell_height_(cell_height),
      erased_(static_cast<std::size_t>(rows * cell_height) * static_cast<std::size_t>(columns * cell_width),
              unpainted) {}

// Handles CUP, ED, EL and SGR. Other final bytes are ignored and do not count as unknown strings.
void PictureTerminal::csi(std::string_view parameters, char final_byte) {
  const std::vector<long> values = numbers(parameters);
  // A field that is missing or empty takes the default: "CSI ;5H" puts the cursor at row_ 0,
  // column_ 4.
  auto value = [&](std::size_t at, long otherwise) {
    return at < values.size() && values[at] >= 0 ? values[at] : otherwise;
  };
  switch (final_byte) {
    case 'H':
      row_ = static_cast<int>(value(0, 1)) - 1;
      column_ = static_cast<int>(value(1, 1)) - 1;
      break;
    case 'J': {
      // ED 2: all; ED 0: the cursor's row from its cell on, then every row
      // below (in the background).
      const long what = value(0, 0);
      if (what != 0 && what != 2) break;
      // The first pixel row of the full-width fill. It stays 0 for ED 2, which therefore fills the
      // whole screen; for ED 0 with row_ 3 and cells 16 high, rows 48 to 63 are filled from the
      // cursor's column and the rest from row 64.
      int below = 0;
      if (what == 0) {
        for (int y = row_ * cell_height_; y < (row_ + 1) * cell_height_ && y < height(); ++y)
          std::fill(erased_.begin() + y * width() + column_ * cell_width_, erased_.begin() + (y + 1) * width(),
                    background_);
        below = std::min((row_ + 1) * cell_height_, height());
      }
      std::fill(erased_.begin() + static_cast<std::ptrdiff_t>(below) * width(), erased_.end(), background_);
      break;
    }
    case 'K':
      // EL 0: from the cursor's cell to the end of its row.
      if (value(0, 0) == 0)
        for (int y = row_ * cell_height_; y < (row_ + 1) * cell_height_ && y < height(); ++y)
          std::fill(erased_.begin() + y * width() + column_ * cell_width_, erased_.begin() + (y + 1) * width(),
                    background_);
      break;
    case 'm':
      for (std::size_t at = 0; at < values.size(); ++at) {
        // An empty field means 0, so a bare "CSI m" resets the background.
        const long v = values[at] < 0 ? 0 : values[at];
        if (v == 0) background_ = unpainted;
        else if (v >= 40 && v <= 47) background_ = ansi_colour(static_cast<int>(v - 40));
        else if (v >= 100 && v <= 107) background_ = ansi_colour(static_cast<int>(v - 100 + 8));
        else if ((v == 48 || v == 38) && value(at + 1, 0) == 2) {
          if (v == 48)
            background_ = {static_cast<int>(value(at + 2, 0)), static_cast<int>(value(at + 3, 0)),
                           static_cast<int>(value(at + 4, 0))};
          // Steps over 2;r;g;b, for a foreground too, since the channels would otherwise be read
          // as codes: the 40 in 48;2;9;40;9 would set black.
          at += 4;
        }
      }
      break;
    default: break;
  }
}

// Draws at the cursor's cell directly into erased_, so a later ED or EL wipes a sixel image, and
// kitty images lie over it.
void PictureTerminal::sixel(std::string_view body) {
  ++sixel_images_;
  const std::size_t q = body.find('q');
  if (q == std::string_view::npos) return;
  const std::vector<long> introducer = numbers(body.substr(0, q));
  // A second introducer parameter of 1 leaves pixels without a set bit as they were; otherwise the
  // declared area is filled first.
  const bool transparent = introducer.size() > 1 && introducer[1] == 1;
  std::map<long, Pixel> registers;
  // plot refers to this variable, so a # changes the colour of the pixels drawn after it.
  Pixel colour{0, 0, 0};
  const int origin_x = column_ * cell_width_;
  const int origin_y = row_ * cell_height_;
  int x = 0;
  int band = 0;
  int declared_width = 0, declared_height = 0;
  auto plot = [&](int px, int py, bool set) {
    const int cx = origin_x + px, cy = origin_y + py;
    // What falls outside the screen is cut off; nothing scrolls.
    if (cx < 0 || cy < 0 || cx >= width() || cy >= height()) return;
    if (set) erased_[static_cast<std::size_t>(cy * width() + cx)] = colour;
  };
  // A sixel (six pixels down, one bit each) count times along the band.
  auto put_sixels = [&](int bits, long count) {
    for (long n = 0; n < count; ++n, ++x)
      for (int b = 0; b < 6; ++b)
        if (bits & (1 << b)) plot(x, band * 6 + b, true);
  };
  std::size_t at = q + 1;
  while (at < body.size()) {
    const char c = body[at];
    if (c == '"' || c == '#' || c == '!') {
      std::size_t end = at + 1;
      while (end < body.size() && ((body[end] >= '0' && body[end] <= '9') || body[end] == ';')) ++end;
      const std::vector<long> values = numbers(body.substr(at + 1, end - at - 1));
      if (c == '"' && values.size() >= 4) {
        declared_width = static_cast<int>(values[2]);
        declared_height = static_cast<int>(values[3]);
        // Uses the colour current at this point, black if no # came before, and has to run before
        // the bands, which it would paint over.
        if (!transparent)
          for (int py = 0; py < declared_height; ++py)
            for (int px = 0; px < declared_width; ++px) plot(px, py, true);
      } else if (c == '#') {
        // "#3;2;67;33;0" sets register 3 to 171, 84, 0 and also selects it; "#3" alone only
        // selects. A register never set is black.
        if (values.size() >= 5 && values[1] == 2)
          registers[values[0]] = {from_percent(values[2]), from_percent(values[3]), from_percent(values[4])};
        colour = registers.count(values[0]) ? registers[values[0]] : Pixel{0, 0, 0};
      } else if (c == '!' && end < body.size()) {
        // The character after the count is the sixel to repeat: "!12~" draws 12 columns with all
        // six bits set (126 - 63 = 63). It is used up here, so the main loop does not draw it
        // again.
        put_sixels(body[end] - 63, values[0]);
        ++end;
      }
      at = end;
      continue;
    }
    // $ goes back to the left edge of the same band, so that another colour can be laid over it; -
    // also goes down six pixels.
    if (c == '$') x = 0;
    else if (c == '-') {
      x = 0;
      ++band;
    } else if (c >= 63 && c <= 126) {
      put_sixels(c - 63, 1);
    }
    ++at;
  }
}

// The body is G, key=value pairs and, after a semicolon, base64 data. An image may come in chunks:
// the first one's keys are kept in kitty_keys_, later ones add only their data and m, and nothing
// is acted on until a chunk comes without m=1.
void PictureTerminal::kitty(std::string_view body) {
  const std::size_t semicolon = body.find(';');
  const std::string_view keys = body.substr(1, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - 1);
  const std::string_view payload = semicolon == std::string_view::npos ? std::string_view() : body.substr(semicolon + 1);
  std::map<char, long> these;
  std::map<char, char> letters;
  for (std::size_t at = 0; at < keys.size();) {
    const std::size_t comma = std::min(keys.find(',', at), keys.size());
    const std::string_view pair = keys.substr(at, comma - at);
    if (pair.size() >= 3 && pair[1] == '=') {
      if (pair[2] >= '0' && pair[2] <= '9') these[pair[0]] = std::atol(std::string(pair.substr(2)).c_str());
      else letters[pair[0]] = pair[2];
    }
    at = comma + 1;
  }
  // The data alone does not tell, as a first chunk may have been empty; then its m=1 shows that
  // more is to come.
  const bool continuing = !kitty_data_.empty() || (kitty_keys_.count('m') && kitty_keys_['m'] == 1);
  if (!continuing) {
    kitty_keys_ = these;
    // Letters are stored as character codes in the same map as the numbers. Without a key the
    // action is t, the deletion a and the compression none.
    kitty_keys_['a'] = letters.count('a') ? letters['a'] : 't';
    kitty_keys_['d'] = letters.count('d') ? letters['d'] : 'a';
    kitty_keys_['o'] = letters.count('o') ? letters['o'] : 0;
  }
  kitty_keys_['m'] = these.count('m') ? these['m'] : 0;
  kitty_data_.append(payload);
  if (kitty_keys_['m'] == 1) return;
  const char action = static_cast<char>(kitty_keys_['a']);
  const std::string data = std::move(kitty_data_);
  // A moved-from string has no certain content, and leftover data would make the next command look
  // like a continuation.
  kitty_data_.clear();
  if (action == 'd') {
    const char what = static_cast<char>(kitty_keys_['d']);
    auto erase_if = [&](auto condition) {
      kitty_.erase(std::remove_if(kitty_.begin(), kitty_.end(), condition), kitty_.end());
    };
    // Capital and small letters do the same, since image data is not kept apart from what is on
    // screen.
    if (what == 'A' || what == 'a') kitty_.clear();
    else if (what == 'I' || what == 'i')
      erase_if([&](const KittyImage& image) { return image.id == static_cast<std::uint32_t>(kitty_keys_['i']); });
    else if (what == 'Z' || what == 'z')
      erase_if([&](const KittyImage& image) { return image.z_index == kitty_keys_['z']; });
    else ++unknown_strings_;
    return;
  }
  if (action == 'q') return;  // a query: answered, nothing drawn
  if (action != 'T' || kitty_keys_['f'] != 24) {
    ++unknown_strings_;
    return;
  }
  KittyImage image;
  image.id = static_cast<std::uint32_t>(kitty_keys_.count('i') ? kitty_keys_['i'] : 0);
  image.width = static_cast<int>(kitty_keys_['s']);
  image.height = static_cast<int>(kitty_keys_['v']);
  const long x_offset = kitty_keys_.count('X') ? kitty_keys_['X'] : 0;
  const long y_offset = kitty_keys_.count('Y') ? kitty_keys_['Y'] : 0;
  if (x_offset >= cell_width_ || y_offset >= cell_height_) ++misplaced_images_;
  // With cells 8 wide, column_ 3 and X=5 give pixel 29.
  image.x = column_ * cell_width_ + static_cast<int>(x_offset);
  image.y = row_ * cell_height_ + static_cast<int>(y_offset);
  image.z_index = static_cast<int>(kitty_keys_['z']);
  image.order = kitty_order_++;
  std::string raw = from_base64(data);
  if (kitty_keys_['o'] == 'z') {
    // The size is known beforehand, 10 by 4 pixels being 120 bytes: longer data makes uncompress
    // fail, and shorter data shows in the size it returns.
    std::string inflated(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3, '\0');
    uLongf size = static_cast<uLongf>(inflated.size());
    if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                   reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size())) != Z_OK ||
        size != inflated.size()) {
      ++unknown_strings_;
      return;
    }
    raw = std::move(inflated);
  }
  // Uncompressed data must fit exactly as well; this also keeps the loop below, which reads three
  // bytes at a time, inside the string.
  if (raw.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
    ++unknown_strings_;
    return;
  }
  for (std::size_t at = 0; at < raw.size(); at += 3)
    image.pixels.push_back({static_cast<unsigned char>(raw[at]), static_cast<unsigned char>(raw[at + 1]),
                            static_cast<unsigned char>(raw[at + 2])});
  // An id names one image: a new one of the same id replaces it.
  if (image.id != 0)
    kitty_.erase(std::remove_if(kitty_.begin(), kitty_.end(),
                                [&](const KittyImage& old) { return old.id == image.id; }),
                 kitty_.end());
  kitty_.push_back(std::move(image));
}

// Output may be cut anywhere, so an unfinished sequence waits in pending_ and goes in front of the
// next bytes.
void PictureTerminal::feed(std::string_view bytes) {
  std::string input = std::move(pending_);
  pending_.clear();
  input.append(bytes);
  std::size_t at = 0;
  while (at < input.size()) {
    if (input[at] != '\x1b') {
      ++at;
      continue;
    }
    // Each break in this loop leaves at on the ESC, so that the whole sequence is kept, not just
    // its tail.
    if (at + 1 >= input.size()) break;
    const char kind = input[at + 1];
    if (kind == '[') {
      std::size_t end = at + 2;
      while (end < input.size() && !(input[end] >= 0x40 && input[end] <= 0x7E)) ++end;
      if (end >= input.size()) break;
      csi(std::string_view(input).substr(at + 2, end - at - 2), input[end]);
      at = end + 1;
      continue;
    }
    if (kind == 'P' || kind == '_') {
      const std::size_t end = input.find("\x1b\\", at + 2);
      if (end == std::string::npos) break;
      const std::string_view body = std::string_view(input).substr(at + 2, end - at - 2);
      if (kind == 'P') sixel(body);
      else if (!body.empty() && body[0] == 'G') kitty(body);
      else ++unknown_strings_;
      at = end + 2;
      continue;
    }
    // Other two-byte escapes are dropped without being counted.
    at += 2;
  }
  pending_ = input.substr(at);
}

std::vector<Pixel> PictureTerminal::picture() const {
  std::vector<Pixel> out = erased_;
  std::vector<const KittyImage*> stack;
  for (const KittyImage& image : kitty_) stack.push_back(&image);
  // The lowest z-index is drawn first and the highest last, on top; with equal ones the later
  // image wins. Only pointers are sorted, so kitty_ keeps its order.
  std::sort(stack.begin(), stack.end(), [](const KittyImage* a, const KittyImage* b) {
    return a->z_index != b->z_index ? a->z_index < b->z_index : a->order < b->order;
  });
  for (const KittyImage* image : stack)
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        const int cx = image->x + x, cy = image->y + y;
        if (cx >= width() || cy >= height()) continue;
        out[static_cast<std::size_t>(cy * width() + cx)] = image->pixels[static_cast<std::size_t>(y * image->width + x)];
      }
  return out;
}

}  // namespace tally::e2e
