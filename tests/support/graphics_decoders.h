// A small terminal of our own for pictures: it reads what a program sends
// (cursor positions, the screen erased, sixel images, kitty graphics
// protocol images and their deletion) and shows the result as pixels, so
// that tests can compare a run's picture with the model it came from.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pc_colours.h"
#include "tests/support/vterm_screen.h"

namespace tally::e2e {

// Erased or never drawn: a colour no palette has.
inline constexpr Pixel unpainted{-1, -1, -1};

// The picture protocol a graphics terminal speaks.
enum class GraphicsProtocol { kitty, sixel };

// What a terminal that speaks PROTOCOL answers to the queries in a piece of
// a program's output.
std::string answer_queries_as(GraphicsProtocol protocol, std::string_view output);

// The picture a screen of coloured cells shows, two pixels a cell (the
// upper half block's foreground over the background; any other cell its
// background twice): a PC colour number per pixel, columns x 2 rows, row
// after row; -1 for a colour no PC colour shows.
std::vector<int> half_block_pixels(const VtermScreen& screen);

class PictureTerminal {
 public:
  PictureTerminal(int rows, int columns, int cell_width, int cell_height);

  void feed(std::string_view bytes);

  // The screen as it looks now: sixel pixels as drawn, kitty images stacked
  // by their z-index over what is erased.
  std::vector<Pixel> picture() const;
  int width() const { return columns_ * cell_width_; }
  int height() const { return rows_ * cell_height_; }

  std::size_t kitty_images() const { return kitty_.size(); }
  // The z-indexes the kitty images on screen use, each once.
  std::size_t kitty_layers() const;
  int sixel_images() const { return sixel_images_; }
  // Escape strings this terminal did not understand (a test checks none).
  int unknown_strings() const { return unknown_strings_; }
  // kitty images placed with an offset not inside their cell (the
  // protocol requires it smaller than the cell).
  int misplaced_images() const { return misplaced_images_; }

 private:
  struct KittyImage {
    std::uint32_t id = 0;     // 0: none given
    int width = 0, height = 0;
    int x = 0, y = 0;         // placed at this pixel: the cell's corner and the offsets X, Y
    int z_index = 0;
    std::uint64_t order = 0;
    std::vector<Pixel> pixels;
  };
  void csi(std::string_view parameters, char final_byte);
  void sixel(std::string_view body);
  void kitty(std::string_view body);

  int rows_, columns_, cell_width_, cell_height_;
  int row_ = 0, column_ = 0;
  Pixel background_ = unpainted;
  std::vector<Pixel> erased_;  // what ED and sixel leave
  std::vector<KittyImage> kitty_;
  std::string kitty_data_;     // base64 of an image still coming in chunks
  std::map<char, long> kitty_keys_;
  std::uint64_t kitty_order_ = 0;
  int sixel_images_ = 0;
  int unknown_strings_ = 0;
  int misplaced_images_ = 0;
  std::string pending_;  // a sequence cut off at the end of a feed
};

}  // namespace tally::e2e
