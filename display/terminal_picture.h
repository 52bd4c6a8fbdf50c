// raysweep's graphics screen drawn in a terminal, for when there is no
// desktop: the 640 x 200 pixels scaled nearest-neighbour to the largest
// 4:3 picture the terminal holds, centred on black, in the best way the
// terminal has: the kitty graphics protocol, sixel, or coloured cells of
// two pixels each (the upper half block in the foreground colour over the
// background colour). Only what changed since the last frame is sent.
//
// The scaler and the three encoders are plain functions, testable without
// a terminal; TerminalGraphicsPresenter puts them on the terminal device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal_answers.h"
#include "console/terminal_device.h"
#include "display/graphics_display.h"
#include "display/graphics_screen.h"
#include "display/picture_area.h"
#include "display/sweep_pace.h"

namespace tally {

enum class TerminalGraphics { kitty, sixel, cells };

// The best way the terminal's answers allow.
TerminalGraphics choose_terminal_graphics(const TerminalAnswers& answers);

// The largest 4:3 picture in a canvas of width x height units, centred. A
// unit is unit_width x unit_height real pixels (a half cell is about as wide
// as it is high; a pixel is a pixel).
PixelArea fit_picture(int width, int height, int unit_width = 1, int unit_height = 1);

// Which pixel of the model each unit of the canvas shows: nearest-neighbour
// sampling at the centre of the unit; black outside the picture.
class PictureScaler {
 public:
  PictureScaler() = default;
  PictureScaler(PixelArea picture, int canvas_width, int canvas_height);

  int canvas_width() const { return static_cast<int>(source_x_.size()); }
  int canvas_height() const { return static_cast<int>(source_y_.size()); }
  const PixelArea& picture() const { return picture_; }

  // Colour numbers of the canvas rectangle, row after row.
  void render(const GraphicsScreen::Pixels& pixels, PixelArea area,
              std::vector<std::uint8_t>& colours) const;
  // The canvas units that show any of the model's pixels in the rectangle.
  PixelArea canvas_area_of(PixelArea model_area) const;

 private:
  PixelArea picture_;
  std::vector<int> source_x_;  // model column per canvas column, -1 outside
  std::vector<int> source_y_;
};

// A sixel image of the colours (width x height, row after row), drawn at
// the cursor: DCS, the raster size, the colour registers it uses, the
// six-pixel bands run-length coded, ST.
std::string sixel_image(const std::vector<std::uint8_t>& colours, int width, int height);

// A kitty graphics protocol image of the colours (24-bit RGB, deflated,
// base64, in chunks), placed at the cursor without moving it, with the
// given image id and stacking order; the terminal sends no answer.
std::string kitty_image(const std::vector<std::uint8_t>& colours, int width, int height,
                        std::uint32_t id, int z_index);
std::string kitty_delete(std::uint32_t id);

// The cells of a terminal, two pixels each, brought up to date by diff.
class CellPainter {
 public:
  CellPainter() = default;
  CellPainter(int rows, int columns, bool true_colour);

  // Paints the cells of rows first_row..last_row (from 0) whose colours
  // changed; colours is the whole canvas, columns x 2 rows.
  void paint(const std::vector<std::uint8_t>& colours, int first_row, int last_row,
             std::string& out);
  // The terminal was cleared to black.
  void cleared_to_black();

 private:
  void set_colours(std::string& out, int foreground, int background);
  int rows_ = 0;
  int columns_ = 0;
  bool true_colour_ = false;
  std::vector<std::int16_t> shown_;  // top * 16 + bottom per cell, -1 unknown
  int foreground_ = -1;
  int background_ = -1;
};

// The SGR parameter that shows a PC colour on a terminal.
void append_colour_parameter(std::string& out, int pc_colour, bool foreground, bool true_colour);

class TerminalGraphicsPresenter : public GraphicsDisplay {
 public:
  explicit TerminalGraphicsPresenter(TerminalDevice& device);

  // Asks the terminal what it can do, clears it to black and shows the
  // all-black picture. False when there is no terminal to draw on.
  bool open() override;
  void line_drawn(const GraphicsScreen& screen, const LineDrawn& line) override;

 private:
  void lay_out();
  void draw_frame(const GraphicsScreen& screen);
  void draw_all(const GraphicsScreen& screen, std::string& out);
  void draw_area(const GraphicsScreen& screen, PixelArea canvas_area, std::string& out);
  void draw_image(PixelArea cell_area, std::string& out);

  TerminalDevice& device_;
  TerminalGraphics graphics_ = TerminalGraphics::cells;
  SweepPace pace_;  // at the usual 60 frames a second: a terminal tells no refresh rate
  TerminalGeometry geometry_;
  int reported_width_ = 0;  // the terminal's own report of its pixels
  int reported_height_ = 0;
  int sixel_max_width_ = 0;
  int sixel_max_height_ = 0;
  int cell_width_ = 1;
  int cell_height_ = 1;
  int origin_column_ = 0;  // the canvas's top-left cell, from 0
  int origin_row_ = 0;
  PictureScaler scaler_;
  CellPainter cells_;
  std::uint64_t screen_generation_ = 0;
  GraphicsScreen::Pixels shown_{};
  bool everything_stale_ = true;
  std::vector<std::uint8_t> colours_;
  // kitty: the images on screen, oldest first; a whole picture replaces them
  // all once there are many.
  std::vector<std::uint32_t> kitty_images_;
  std::uint32_t next_kitty_id_ = 1;
  int next_z_index_ = 1;
};

}  // namespace tally
