// The native half of scripts/terminals.sh, which runs tm4 and raysweep in
// real terminal emulators under Xvfb and looks at screenshots of them.
//
//   terminal_matrix contain SECONDS COMMAND...
//       runs COMMAND, ends it after SECONDS, and then ends every process
//       still left beneath it (daemons such as tmux's server included),
//       so that no emulator run leaves anything behind.
//   terminal_matrix expected
//       the tm4 screen the matrix's session should leave, as text.
//   terminal_matrix cursor GRID ROWS COLUMNS SHOT...
//       the cursor's looks at the top-left cell over the screenshots, to
//       compare its shape and blinking before and after a program.
//   terminal_matrix cleared GRID ROWS COLUMNS SHOT
//       succeeds when SHOT shows the screen cleared with the cursor drawn
//       at its top-left: the terminal has drawn all it was sent, so that
//       the cursor's looks can be taken.
//   terminal_matrix show-grid ROWS COLUMNS [mono], terminal_matrix show-palette
//       print the two calibration screens in the terminal under test (the
//       grid in reverse video and plain cells where it has no colours).
//   terminal_matrix tm4 GRID PALETTE SHOT ROWS COLUMNS COLOURS
//       compares the screenshot SHOT (PPM) with that screen, cell by cell,
//       and reads the number on the status line.
//   terminal_matrix raysweep GRID PALETTE SHOT ROWS COLUMNS COLOURS
//       checks raysweep's picture in SHOT: its colours, 4:3 shape, place.
//   COLOURS is "truecolor" where the programs should draw in 24-bit colour
//   (COLORTERM=truecolor, outside GNU screen), "mono" where the terminal's
//   entry has no colours (the monochrome look), anything else for the ANSI
//   colours.
//
// GRID and PALETTE are screenshots of the two calibration screens, shown
// in the same terminal first (show_grid_screen, show_palette_screen): the
// first shows where the cells are, the second how this terminal shows each
// colour and what its digits look like. Nothing is assumed about a
// terminal's palette, font or padding.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pc_colours.h"
#include "tests/support/tool_session.h"

namespace {

using namespace tally;
using namespace tally::e2e;

// ---------------------------------------------------------------------------
// The session the script types, as the terminal bytes an xterm sends for
// the same keys; the screen model's answer is what every terminal must show.
// The entry: 1234, Home, Delete, End, Backspace, Left, Insert, 9, Ctrl+Left,
// 5, Ctrl+Right, 1, Enter is 5931; then the Roots screen of that number.
const std::vector<std::string> session_keys = {
    " ", "i",
    "1234\x1b[H\x1b[3~\x1b[F\x7f\x1b[D\x1b[2~9\x1b[1;5D5\x1b[1;5C1\r",
    "r"};

using Colour = Pixel;
constexpr const char* pc_names[16] = {
    "black",      "blue",        "green",     "cyan",      "red",
    "magenta",    "brown",       "light grey", "dark grey", "light blue",
    "light green", "light cyan", "light red", "light magenta", "yellow",
    "white"};

int distance(Colour a, Colour b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

std::string hex(Colour colour) {
  char text[32];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// ---------------------------------------------------------------------------
// Screenshots, as the binary PPM files ImageMagick writes.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Colour at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// The next number of a PPM header, past blanks and # comments.
bool read_header_number(std::istream& in, int& number) {
  for (;;) {
    const int next = in.peek();
    if (next == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (std::isspace(next)) {
      in.get();
    } else {
      break;
    }
  }
  return static_cast<bool>(in >> number);
}

std::optional<Image> read_ppm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  int max_value = 0;
  Image image;
  if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6' || !read_header_number(in, image.width) ||
      !read_header_number(in, image.height) || !read_header_number(in, max_value) || max_value != 255)
    return std::nullopt;
  in.get();
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (!in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
    return std::nullopt;
  return image;
}

// ---------------------------------------------------------------------------
// Where the cells are. The grid screen fills every cell with a checkerboard
// of bright magenta and bright green backgrounds (on a terminal without
// colours, of reverse-video and plain cells); the two commonest
// colours that are not the (black) root window are those two, and the box
// they fill is the terminal's grid of cells.
struct Grid {
  double left = 0, top = 0, cell_width = 0, cell_height = 0;
  int rows = 0, columns = 0;
  // Pixel rectangle of a cell, rows and columns from 1.
  int x0(int column) const { return static_cast<int>(std::lround(left + (column - 1) * cell_width)); }
  int x1(int column) const { return static_cast<int>(std::lround(left + column * cell_width)); }
  int y0(int row) const { return static_cast<int>(std::lround(top + (row - 1) * cell_height)); }
  int y1(int row) const { return static_cast<int>(std::lround(top + row * cell_height)); }
  Colour centre(const Image& image, int row, int column) const {
    return image.at((x0(column) + x1(column)) / 2, (y0(row) + y1(row)) / 2);
  }
};

std::optional<Grid> find_grid(const Image& image, int rows, int columns, std::string& why) {
  std::map<int, long> counts;
  auto key = [](Colour c) { return (c.red << 16) | (c.green << 8) | c.blue; };
  for (int y = 0; y < image.height; y += 2)
    for (int x = 0; x < image.width; x += 2) ++counts[key(image.at(x, y))];
  std::vector<std::pair<long, int>> ranked;
  for (auto [colour, count] : counts)
    if (colour != 0) ranked.push_back({count, colour});
  std::sort(ranked.rbegin(), ranked.rend());
  if (ranked.size() < 2) {
    why = "no checkerboard on the grid screen";
    return std::nullopt;
  }
  const int first = ranked[0].second, second = ranked[1].second;
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int colour = key(image.at(x, y));
      if (colour != first && colour != second) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  Grid grid;
  grid.rows = rows;
  grid.columns = columns;
  grid.left = left;
  grid.top = top;
  grid.cell_width = (right - left + 1) / static_cast<double>(columns);
  grid.cell_height = (bottom - top + 1) / static_cast<double>(rows);
  // Every cell's centre must show the colour of its square of the board.
  int wrong = 0;
  const int top_left = key(grid.centre(image, 1, 1));
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column) {
      const bool same_as_first = (row + column) % 2 == 0;
      if ((key(grid.centre(image, row, column)) == top_left) != same_as_first) ++wrong;
    }
  if (wrong > 0 || grid.cell_width < 3 || grid.cell_height < 5) {
    std::ostringstream out;
    out << "the grid screen is no checkerboard of " << rows << " x " << columns << " cells ("
        << wrong << " cells out of place)";
    why = out.str();
    return std::nullopt;
  }
  return grid;
}

// How this terminal shows each colour, read off the palette screen: row 1
// the 16 ANSI backgrounds (two cells each), row 2 the PC palette in 24-bit
// colour, row 3 the 16 ANSI foregrounds as full blocks, row 4 the digits
// 0 to 9, row 5 the same in bold, row 6 cells in reverse video (the
// terminal's default foreground as their background), and further down,
// cells in the terminal's default background.
struct Palette {
  std::array<Colour, 16> ansi_background{};
  std::array<Colour, 16> true_colour{};
  std::array<Colour, 16> ansi_foreground{};
  Colour default_background{};
  Colour default_foreground{};
  std::array<std::vector<bool>, 10> digits;  // glyph masks, cell sized
  std::array<std::vector<bool>, 10> bold_digits;
  // Whether the programs send 24-bit colours here (the script says so):
  // then a PC colour shows as its 24-bit form, else as its ANSI colour.
  bool programs_use_true_colour = false;
  // A terminal without colours: the programs show the monochrome look, a
  // cell lit (reverse video: the default foreground behind the glyph) where
  // its background is not black, every other cell on the terminal's own
  // background with its glyph in the default foreground.
  bool monochrome = false;
  Colour background_of(int pc) const {
    return programs_use_true_colour ? true_colour[pc] : ansi_background[ansi_for_pc[pc]];
  }
  Colour foreground_of(int pc) const {
    return programs_use_true_colour ? true_colour[pc] : ansi_foreground[ansi_for_pc[pc]];
  }
  // A default background that a light theme makes other than black.
  bool default_is_black() const { return distance(default_background, ansi_background[0]) <= 20; }
};

constexpr int palette_true_colour_row = 2;
constexpr int palette_foreground_row = 3;
constexpr int palette_digit_row = 4;
constexpr int palette_bold_digit_row = 5;
constexpr int palette_reverse_row = 6;
constexpr int palette_default_row = 8;

// The two calibration screens, as the bytes the script prints in the
// terminal under test (cursor hidden, nothing scrolled).
void show_grid_screen(int rows, int columns, bool monochrome) {
  std::string out = "\x1b[?25l\x1b[0m\x1b[2J";
  const char* first = monochrome ? "\x1b[7m " : "\x1b[105m ";
  const char* second = monochrome ? "\x1b[27m " : "\x1b[102m ";
  for (int row = 1; row <= rows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    for (int column = 1; column <= columns; ++column) out += (row + column) % 2 == 0 ? first : second;
  }
  out += "\x1b[0m";
  std::cout << out << std::flush;
}

void show_palette_screen() {
  std::string out = "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H";
  for (int index = 0; index < 16; ++index)
    out += "\x1b[" + std::to_string(index < 8 ? 40 + index : 100 + index - 8) + "m  ";
  out += "\x1b[0m\x1b[" + std::to_string(palette_true_colour_row) + ";1H";
  for (const Colour colour : pc_screen_colours)
    out += "\x1b[48;2;" + std::to_string(colour.red) + ";" + std::to_string(colour.green) + ";" +
           std::to_string(colour.blue) + "m  ";
  out += "\x1b[0m\x1b[" + std::to_string(palette_foreground_row) + ";1H\x1b[40m";
  for (int index = 0; index < 16; ++index)
    out += "\x1b[" + std::to_string(index < 8 ? 30 + index : 90 + index - 8) + "m\u2588\u2588";
  out += "\x1b[0m\x1b[" + std::to_string(palette_digit_row) + ";1H\x1b[40;96m0123456789\x1b[0m";
  out += "\x1b[" + std::to_string(palette_bold_digit_row) + ";1H\x1b[1;40;96m0123456789\x1b[0m";
  out += "\x1b[" + std::to_string(palette_reverse_row) + ";1H\x1b[7m    \x1b[0m";
  std::cout << out << std::flush;
}

// The commonest colour of a cell: its background, whatever glyph it holds.
Colour dominant_colour(const Image& image, const Grid& grid, int row, int column) {
  std::map<int, int> counts;
  int most = 0;
  Colour dominant{};
  for (int y = grid.y0(row); y < grid.y1(row); ++y)
    for (int x = grid.x0(column); x < grid.x1(column); ++x) {
      const Colour pixel = image.at(x, y);
      const int count = ++counts[(pixel.red << 16) | (pixel.green << 8) | pixel.blue];
      if (count > most) {
        most = count;
        dominant = pixel;
      }
    }
  return dominant;
}

// The mask of a cell's glyph: the pixels nearer the cell's farthest colour
// from its background than the background itself.
std::vector<bool> glyph_mask(const Image& image, const Grid& grid, int row, int column,
                             Colour background, int& strength) {
  std::vector<bool> mask;
  strength = 0;
  for (int y = grid.y0(row); y < grid.y1(row); ++y)
    for (int x = grid.x0(column); x < grid.x1(column); ++x)
      strength = std::max(strength, distance(image.at(x, y), background));
  for (int y = grid.y0(row); y < grid.y1(row); ++y)
    for (int x = grid.x0(column); x < grid.x1(column); ++x)
      mask.push_back(strength > 0 && 2 * distance(image.at(x, y), background) > strength);
  return mask;
}

Palette read_palette(const Image& image, const Grid& grid) {
  Palette palette;
  for (int index = 0; index < 16; ++index) {
    palette.ansi_background[index] = grid.centre(image, 1, 2 * index + 1);
    palette.true_colour[index] = grid.centre(image, palette_true_colour_row, 2 * index + 1);
    palette.ansi_foreground[index] = grid.centre(image, palette_foreground_row, 2 * index + 1);
  }
  palette.default_background = grid.centre(image, palette_default_row, 40);
  palette.default_foreground = grid.centre(image, palette_reverse_row, 2);
  for (int digit = 0; digit < 10; ++digit) {
    int strength = 0;
    palette.digits[digit] = glyph_mask(image, grid, palette_digit_row, digit + 1,
                                       dominant_colour(image, grid, palette_digit_row, digit + 1), strength);
    palette.bold_digits[digit] =
        glyph_mask(image, grid, palette_bold_digit_row, digit + 1,
                   dominant_colour(image, grid, palette_bold_digit_row, digit + 1), strength);
  }
  return palette;
}

// The digit a cell shows, a space for a blank cell, '?' for anything else.
char read_digit(const Image& image, const Grid& grid, const Palette& palette, int row, int column,
                Colour background) {
  int strength = 0;
  const std::vector<bool> mask = glyph_mask(image, grid, row, column, background, strength);
  if (strength < 40) return ' ';
  char best = '?';
  double best_mismatch = 0.08;
  // Plain or bold (the monochrome look shows bright colours as bold).
  for (const auto* models : {&palette.digits, &palette.bold_digits})
    for (int digit = 0; digit < 10; ++digit) {
      const std::vector<bool>& model = (*models)[digit];
      if (model.size() != mask.size()) continue;
      long different = 0;
      for (std::size_t at = 0; at < mask.size(); ++at) different += mask[at] != model[at];
      const double mismatch = static_cast<double>(different) / static_cast<double>(mask.size());
      if (mismatch < best_mismatch) {
        best_mismatch = mismatch;
        best = static_cast<char>('0' + digit);
      }
    }
  return best;
}

constexpr int colour_tolerance = 20;

bool shows(Colour shown, Colour expected) { return distance(shown, expected) <= colour_tolerance; }

// A glyph's strongest pixel lies on the way from the background to the
// foreground (anti-aliasing blends the two) and at least half way.
bool glyph_in(Colour strongest, Colour background, Colour foreground) {
  const double dr = foreground.red - background.red, dg = foreground.green - background.green,
               db = foreground.blue - background.blue;
  const double length2 = dr * dr + dg * dg + db * db;
  if (length2 < 1) return false;
  const double pr = strongest.red - background.red, pg = strongest.green - background.green,
               pb = strongest.blue - background.blue;
  const double along = (pr * dr + pg * dg + pb * db) / length2;
  const double off = std::sqrt(std::pow(pr - along * dr, 2) + std::pow(pg - along * dg, 2) +
                               std::pow(pb - along * db, 2));
  return along >= 0.5 && off <= 48;
}

struct Loaded {
  Grid grid;
  Palette palette;
  Image shot;
};

std::optional<Loaded> load(char** arguments, std::string& why) {
  const std::optional<Image> grid_image = read_ppm(arguments[0]);
  const std::optional<Image> palette_image = read_ppm(arguments[1]);
  const std::optional<Image> shot = read_ppm(arguments[2]);
  if (!grid_image || !palette_image || !shot) {
    why = "a screenshot could not be read";
    return std::nullopt;
  }
  const std::optional<Grid> grid = find_grid(*grid_image, std::atoi(arguments[3]), std::atoi(arguments[4]), why);
  if (!grid) return std::nullopt;
  Palette palette = read_palette(*palette_image, *grid);
  palette.programs_use_true_colour = std::string(arguments[5]) == "truecolor";
  palette.monochrome = std::string(arguments[5]) == "mono";
  return Loaded{*grid, palette, *shot};
}

// ---------------------------------------------------------------------------
// tm4: every cell of the terminal against the model's screen after the
// session, placed at the top-left or in the middle of a larger terminal;
// every cell outside it black.
const TextScreen& expected_tm4_screen() {
  static const TextScreen screen = run_in_memory(session_keys).screen;
  return screen;
}

bool is_blank_code(int code) { return code == 0 || code == ' ' || code == 255; }

struct CellCheck {
  int wrong = 0;
  int default_background = 0;
  std::string first;
  std::string number;
};

CellCheck check_tm4_at(const Loaded& loaded, int row_offset, int column_offset) {
  const TextScreen& model = expected_tm4_screen();
  const Grid& grid = loaded.grid;
  const Palette& palette = loaded.palette;
  CellCheck check;
  auto note = [&](int row, int column, const std::string& what) {
    ++check.wrong;
    if (check.first.empty()) {
      std::ostringstream out;
      out << "cell (" << row << ", " << column << ") " << what;
      check.first = out.str();
    }
  };
  for (int row = 1; row <= grid.rows; ++row)
    for (int column = 1; column <= grid.columns; ++column) {
      const int model_row = row - row_offset, model_column = column - column_offset;
      const bool inside = model_row >= 1 && model_row <= 25 && model_column >= 1 && model_column <= 80;
      Cell cell;  // outside the screen: a black blank
      cell.code = ' ';
      cell.background = 0;
      if (inside) cell = model.cell(model_row, model_column);
      const Colour centre = grid.centre(loaded.shot, row, column);
      Colour background = palette.background_of(cell.background & 7);
      Colour foreground = palette.foreground_of(cell.foreground & 15);
      std::string background_name = pc_names[cell.background & 7];
      std::string foreground_name = pc_names[cell.foreground & 15];
      if (palette.monochrome) {
        const bool lit = (cell.background & 7) != 0;
        background = lit ? palette.default_foreground : palette.default_background;
        foreground = lit ? palette.default_background : palette.default_foreground;
        background_name = lit ? "reverse video" : "the default background";
        foreground_name = lit ? "the default background" : "the default foreground";
        // Black (or dark grey) on black shows nothing.
        if (!lit && (cell.foreground & 7) == 0) cell.code = ' ';
      }
      if (shows(centre, palette.default_background) && !shows(palette.default_background, background))
        ++check.default_background;
      if (is_blank_code(cell.code)) {
        if (!shows(centre, background))
          note(row, column, "should be a blank in " + background_name + ", shows " + hex(centre));
        continue;
      }
      // A glyph: mostly background (over the whole cell, so that a bold
      // stroke in a narrow cell does not outweigh it), its strongest pixel
      // (inside the cell's edges, away from its neighbours) in the foreground.
      const Colour background_shown = dominant_colour(loaded.shot, grid, row, column);
      const int inset_x = std::max(1, static_cast<int>(grid.cell_width / 8));
      const int inset_y = std::max(1, static_cast<int>(grid.cell_height / 8));
      std::vector<Colour> pixels;
      for (int y = grid.y0(row) + inset_y; y < grid.y1(row) - inset_y; ++y)
        for (int x = grid.x0(column) + inset_x; x < grid.x1(column) - inset_x; ++x)
          pixels.push_back(loaded.shot.at(x, y));
      if (!shows(background_shown, background)) {
        note(row, column, "'" + std::string(cp437_to_utf8(cell.code)) + "' should stand on " +
                              background_name + ", stands on " + hex(background_shown));
        continue;
      }
      Colour strongest = background_shown;
      for (const Colour pixel : pixels)
        if (distance(pixel, background_shown) > distance(strongest, background_shown)) strongest = pixel;
      if (!glyph_in(strongest, background_shown, foreground))
        note(row, column, "'" + std::string(cp437_to_utf8(cell.code)) + "' should be in " +
                              foreground_name + ", strongest pixel " + hex(strongest));
    }
  // The status line's number, read with the terminal's own digits.
  for (int column = 30; column <= 45; ++column) {
    const int row = 23 + row_offset;
    if (row > grid.rows || column + column_offset > grid.columns) break;
    check.number += read_digit(loaded.shot, grid, palette, row, column + column_offset,
                               dominant_colour(loaded.shot, grid, row, column + column_offset));
  }
  const auto begin = check.number.find_first_not_of(' ');
  const auto end = check.number.find_last_not_of(' ');
  check.number = begin == std::string::npos ? "" : check.number.substr(begin, end - begin + 1);
  return check;
}

int check_tm4(char** arguments) {
  std::string why;
  const std::optional<Loaded> loaded = load(arguments, why);
  if (!loaded) {
    std::cout << "cells FAIL " << why << "\nnumber ?\n";
    return 1;
  }
  const Grid& grid = loaded->grid;
  if (grid.rows < 25 || grid.columns < 80) {
    std::cout << "cells FAIL the terminal has " << grid.rows << " x " << grid.columns
              << " cells, fewer than 25 x 80\nnumber ?\n";
    return 1;
  }
  CellCheck best = check_tm4_at(*loaded, 0, 0);
  if (grid.rows > 25 || grid.columns > 80) {
    const CellCheck centred = check_tm4_at(*loaded, (grid.rows - 25) / 2, (grid.columns - 80) / 2);
    if (centred.wrong < best.wrong) best = centred;
  }
  const int cells = grid.rows * grid.columns;
  if (best.wrong == 0) {
    std::cout << "cells ok " << cells << " cells\n";
  } else {
    std::cout << "cells FAIL " << best.wrong << " of " << cells << " cells wrong";
    if (best.default_background > 0)
      std::cout << ", " << best.default_background << " in the terminal's default background";
    std::cout << "; first " << best.first << "\n";
  }
  std::cout << "number " << (best.number.empty() ? "(none)" : best.number) << "\n";
  std::cout << "grid at " << grid.left << ", " << grid.top << ", cells " << grid.cell_width << " x "
            << grid.cell_height << " px\n";
  return 0;
}

// ---------------------------------------------------------------------------
// raysweep: a picture of one or two colours next to each other in the
// sweeps' order, 4:3 within a cell, the largest that fits, centred, and
// black all round it.

// The sweeps' colours from the start: black before the first sweep, then
// 1 to 15, then from 1 again (the second wrap goes to 1, not 0).
bool consecutive_sweeps(int earlier, int later) {
  const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3};
  for (std::size_t at = 0; at + 1 < order.size(); ++at)
    if (order[at] == earlier && order[at + 1] == later) return true;
  return false;
}

int check_raysweep(char** arguments) {
  std::string why;
  const std::optional<Loaded> loaded = load(arguments, why);
  if (!loaded) {
    std::cout << "picture FAIL " << why << "\n";
    return 1;
  }
  const Grid& grid = loaded->grid;
  const Palette& palette = loaded->palette;
  if (palette.monochrome) {
    // The picture is its colours alone; a terminal without colours has
    // none to show (the run itself is still held to its settings, title
    // and status).
    std::cout << "picture n/a no colours to show the picture in\n";
    return 0;
  }
  // Each pixel of the grid: the PC colour it shows (in any of the ways the
  // terminal may show it), 16 for the default background, 17 for none.
  constexpr int default_label = 16, unknown_label = 17;
  const int left = grid.x0(1), right = grid.x1(grid.columns), top = grid.y0(1), bottom = grid.y1(grid.rows);
  std::vector<int> labels;
  std::array<double, 18> totals{};
  int box_left = right, box_right = left - 1, box_top = bottom, box_bottom = top - 1;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const Colour pixel = loaded->shot.at(x, y);
      int label = unknown_label;
      // A light theme's default background may be the PC's white too: at
      // the time of the screenshot no sweep is white, so it counts as the
      // default background.
      if (!palette.default_is_black() && shows(pixel, palette.default_background)) label = default_label;
      int nearest = colour_tolerance + 1;
      for (int pc = 0; pc < 16 && label != default_label; ++pc) {
        // Cells show the terminal's colours; kitty and sixel pictures the
        // PC palette itself.
        for (const Colour way : {palette.background_of(pc), palette.foreground_of(pc), pc_screen_colours[pc]})
          if (distance(pixel, way) < nearest) {
            nearest = distance(pixel, way);
            label = pc;
          }
      }
      labels.push_back(label);
      ++totals[label];
      if (label != 0 && label < 16) {
        box_left = std::min(box_left, x);
        box_right = std::max(box_right, x);
        box_top = std::min(box_top, y);
        box_bottom = std::max(box_bottom, y);
      }
    }
  std::ostringstream failures;
  auto fail = [&](const std::string& what) { failures << (failures.tellp() > 0 ? "; " : "") << what; };
  const double grid_area = static_cast<double>(right - left) * (bottom - top);
  if (totals[default_label] > 0) {
    std::ostringstream out;
    out << static_cast<int>(std::lround(100.0 * totals[default_label] / grid_area))
        << "% in the terminal's default background " << hex(palette.default_background);
    fail(out.str());
  }
  if (box_right < box_left) {
    std::cout << "picture FAIL all black\n";
    return 0;
  }
  // The picture: its colours, counted inside its box.
  std::array<double, 18> inside{};
  const int width = box_right - box_left + 1, height = box_bottom - box_top + 1;
  for (int y = box_top; y <= box_bottom; ++y)
    for (int x = box_left; x <= box_right; ++x)
      ++inside[labels[static_cast<std::size_t>(y - top) * (right - left) + (x - left)]];
  const double box_area = static_cast<double>(width) * height;
  std::vector<int> main_colours;
  for (int pc = 1; pc < 16; ++pc)
    if (inside[pc] >= 0.02 * box_area) main_colours.push_back(pc);
  // Pixels in no colour of the palette, wherever they are (a wrong colour
  // would otherwise only shrink the picture's box).
  if (totals[unknown_label] > 0.03 * box_area) {
    std::ostringstream out;
    out << static_cast<int>(std::lround(100.0 * totals[unknown_label] / box_area))
        << "% of the picture's area in no colour of the palette";
    fail(out.str());
  }
  if (inside[0] > 0.05 * box_area) fail("black inside the picture");
  std::ostringstream colours;
  for (const int pc : main_colours) colours << (colours.tellp() > 0 ? " and " : "") << pc_names[pc];
  const bool in_order = (main_colours.size() == 1) ||
                        (main_colours.size() == 2 && (consecutive_sweeps(main_colours[0], main_colours[1]) ||
                                                      consecutive_sweeps(main_colours[1], main_colours[0])));
  if (!in_order) fail("colours " + (colours.str().empty() ? std::string("none") : colours.str()) +
                      " are no two sweeps in a row");
  // 4:3 to within a cell's width (or half a cell's height, the cells'
  // resolution), the largest that fits, in the middle.
  const double slack_x = grid.cell_width + 2, slack_y = grid.cell_height / 2 + 2;
  if (std::abs(width - height * 4.0 / 3.0) > slack_x + slack_y * 4.0 / 3.0) {
    std::ostringstream out;
    out << "picture " << width << " x " << height << " px is not 4:3 (" << std::lround(height * 4.0 / 3.0)
        << " x " << height << " would be)";
    fail(out.str());
  }
  if (right - left - width > slack_x * 2 && bottom - top - height > slack_y * 2 + grid.cell_height)
    fail("picture smaller than the terminal allows");
  if (std::abs((box_left - left) - (right - 1 - box_right)) > slack_x + grid.cell_width ||
      std::abs((box_top - top) - (bottom - 1 - box_bottom)) > 2 * grid.cell_height)
    fail("picture not centred");
  std::cout << "picture " << (failures.tellp() > 0 ? "FAIL " + failures.str() : "ok") << " ("
            << width << " x " << height << " px, " << (colours.str().empty() ? "no colour" : colours.str())
            << ")\n";
  return 0;
}

// ---------------------------------------------------------------------------
// contain: run a command as a child subreaper, so that every process it
// leaves behind, however detached, ends up as our child and is ended here.
std::vector<pid_t> own_children() {
  std::vector<pid_t> children;
  const std::string path = "/proc/self/task/" + std::to_string(::getpid()) + "/children";
  std::ifstream in(path);
  pid_t pid = 0;
  while (in >> pid) children.push_back(pid);
  return children;
}

void reap_finished() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

volatile std::sig_atomic_t stop_signal = 0;

void note_stop(int signal_number) { stop_signal = signal_number; }

int contain(int seconds, char** command) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Asked to stop, or the script above gone: the same clean-up as a time-out.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal_number, note_stop);
  const pid_t child = ::fork();
  if (child < 0) return 125;
  if (child == 0) {
    ::execvp(command[0], command);
    std::perror(command[0]);
    ::_exit(127);
  }
  int status = 0;
  bool timed_out = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline && stop_signal == 0) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      timed_out = false;
      break;
    }
    reap_finished();  // orphans that ended on their own
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (timed_out) {
    if (stop_signal == 0)
      std::cerr << "terminal_matrix: " << command[0] << " took more than " << seconds << " s; ended\n";
    ::kill(child, SIGTERM);
  }
  // Whatever is left: asked to end, then made to.
  for (int round = 0; round < 60; ++round) {
    reap_finished();
    const std::vector<pid_t> left = own_children();
    if (left.empty()) break;
    for (const pid_t pid : left) ::kill(pid, round < 40 ? SIGTERM : SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  reap_finished();
  if (stop_signal != 0) return 128 + stop_signal;
  if (timed_out) return 124;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// cursor: what the cursor looks like at the top-left cell over a few
// screenshots, a blinking one as two looks: the distinct looks, in order.
int print_cursor_looks(char** arguments, int count) {
  const std::optional<Image> grid_image = read_ppm(arguments[0]);
  std::string why;
  const std::optional<Grid> grid =
      grid_image ? find_grid(*grid_image, std::atoi(arguments[1]), std::atoi(arguments[2]), why) : std::nullopt;
  if (!grid) {
    std::cout << "unknown\n";
    return 1;
  }
  std::vector<std::string> looks;
  for (int at = 3; at < count; ++at) {
    const std::optional<Image> shot = read_ppm(arguments[at]);
    if (!shot) continue;
    // The cell's pixels, each as near the cell's background or not.
    const Colour background = shot->at(grid->x1(2) + 1, grid->y0(2) + 1);
    std::string look;
    for (int y = grid->y0(1); y < grid->y1(1); ++y)
      for (int x = grid->x0(1); x < grid->x1(1); ++x) look += distance(shot->at(x, y), background) > 60 ? '#' : '.';
    looks.push_back(look);
  }
  std::sort(looks.begin(), looks.end());
  looks.erase(std::unique(looks.begin(), looks.end()), looks.end());
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::string& look : looks)
    for (const char pixel : look + "|") hash = (hash ^ static_cast<unsigned char>(pixel)) * 1099511628211ull;
  std::cout << looks.size() << (looks.size() == 1 ? " look " : " looks ") << std::hex << hash << "\n";
  return 0;
}

// cleared: every cell but the top-left one in the screen's background (its
// most common colour), and something other than that background in the
// top-left cell: the cursor, drawn.
int check_cleared(char** arguments) {
  const std::optional<Image> grid_image = read_ppm(arguments[0]);
  const std::optional<Image> shot = read_ppm(arguments[3]);
  std::string why;
  const std::optional<Grid> grid =
      grid_image ? find_grid(*grid_image, std::atoi(arguments[1]), std::atoi(arguments[2]), why) : std::nullopt;
  if (!grid || !shot) {
    std::cout << "unknown" << (why.empty() ? "" : ": ") << why << "\n";
    return 2;
  }
  auto key = [](Colour c) { return (c.red << 16) | (c.green << 8) | c.blue; };
  std::map<int, long> counts;
  Colour background{};
  long most = 0;
  for (int y = grid->y0(1); y < grid->y1(grid->rows); y += 3)
    for (int x = grid->x0(1); x < grid->x1(grid->columns); x += 3) {
      const Colour pixel = shot->at(x, y);
      if (++counts[key(pixel)] > most) {
        most = counts[key(pixel)];
        background = pixel;
      }
    }
  bool cursor = false;
  for (int row = 1; row <= grid->rows; ++row)
    for (int column = 1; column <= grid->columns; ++column)
      for (int y = grid->y0(row); y < grid->y1(row); ++y)
        for (int x = grid->x0(column); x < grid->x1(column); ++x) {
          if (distance(shot->at(x, y), background) <= 60) continue;
          if (row == 1 && column == 1) {
            cursor = true;
          } else {
            std::cout << "not cleared: row " << row << ", column " << column << " shows " << hex(shot->at(x, y))
                      << " on " << hex(background) << "\n";
            return 1;
          }
        }
  if (!cursor) {
    std::cout << "cleared, no cursor drawn\n";
    return 1;
  }
  std::cout << "cleared, the cursor drawn\n";
  return 0;
}

int print_expected() {
  const TextScreen& screen = expected_tm4_screen();
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int column = 1; column <= 80; ++column) line += cp437_to_utf8(screen.cell(row, column).code);
    std::cout << line << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "contain" && argc >= 4) return contain(std::atoi(argv[2]), argv + 3);
  if (command == "expected") return print_expected();
  if (command == "show-grid" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "mono"))) {
    show_grid_screen(std::atoi(argv[2]), std::atoi(argv[3]), argc == 5);
    return 0;
  }
  if (command == "show-palette") {
    show_palette_screen();
    return 0;
  }
  if (command == "cursor" && argc >= 6) return print_cursor_looks(argv + 2, argc - 2);
  if (command == "cleared" && argc == 6) return check_cleared(argv + 2);
  if (command == "tm4" && argc == 8) return check_tm4(argv + 2);
  if (command == "raysweep" && argc == 8) return check_raysweep(argv + 2);
  std::cerr << "usage: terminal_matrix contain SECONDS COMMAND...\n"
               "       terminal_matrix expected\n"
               "       terminal_matrix show-grid ROWS COLUMNS [mono] | show-palette\n"
               "       terminal_matrix cursor GRID.ppm ROWS COLUMNS SHOT.ppm...\n"
               "       terminal_matrix cleared GRID.ppm ROWS COLUMNS SHOT.ppm\n"
               "       terminal_matrix tm4|raysweep GRID.ppm PALETTE.ppm SHOT.ppm ROWS COLUMNS COLOURS\n";
  return 2;
}
