// The seam between raysweep's terminal picture and the ways of drawing it:
// the interface every protocol's encoder implements (one file each:
// cell_encoder, sixel_encoder, kitty_encoder) and the canvas geometry they
// share. The presenter (terminal_picture.h) finds what changed and hands it
// over as a CanvasChange; the encoder turns it into the terminal's bytes.
// Which encoder draws is chosen above them all (picture_choice.h).
//
// A new protocol (iTerm2's inline images, say) is one new encoder file and
// its lines in picture_choice.cpp: its query, its place in the choice and
// its encoder made from the answers and the terminal's profile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vt/terminal_answers.h"
#include "terminal/terminal_geometry.h"
#include "graphics/graphics_screen.h"
#include "graphics/picture_area.h"

namespace tally {

// However many pixels a terminal says it has, the picture's canvas is at
// most this many wide and high: its memory and time stay bounded.
inline constexpr int largest_canvas_side = 4096;

// The canvas an encoder draws on, for one size of the terminal: its size in
// units, and a unit's shape (in the terminal's pixels, or any measure the
// same both ways) for the 4:3 fit.
struct CanvasLayout {
  int width = 0;
  int height = 0;
  int unit_width = 1;
  int unit_height = 1;
  friend bool operator==(const CanvasLayout&, const CanvasLayout&) = default;
};

// The largest 4:3 picture in a canvas of width x height units, centred. A
// unit is unit_width x unit_height real pixels (a half cell is about as wide
// as it is high; a pixel is a pixel).
PixelArea fit_picture(int width, int height, int unit_width = 1, int unit_height = 1);

// Which pixel of the model each unit of the canvas shows: nearest-neighbour
// sampling at the centre of the unit; none outside the picture.
class PictureScaler {
 public:
  PictureScaler() = default;
  PictureScaler(PixelArea picture, int canvas_width, int canvas_height);

  int canvas_width() const { return static_cast<int>(source_x_.size()); }
  int canvas_height() const { return static_cast<int>(source_y_.size()); }
  const PixelArea& picture() const { return picture_; }
  // The model's column or row a canvas unit shows, -1 outside the picture.
  int source_x(int canvas_x) const { return source_x_[static_cast<std::size_t>(canvas_x)]; }
  int source_y(int canvas_y) const { return source_y_[static_cast<std::size_t>(canvas_y)]; }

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

// In a changed row: the unit shows what it showed before.
inline constexpr std::uint8_t kept_unit = 0xFF;

// What changed on the canvas since the last frame: an area of it, whose
// rows the encoders render one at a time (no encoder needs the whole
// canvas in memory, whatever its size).
class CanvasChange {
 public:
  CanvasChange(const PictureScaler& scaler, const GraphicsScreen::Pixels& now,
               const GraphicsScreen::Pixels& on_terminal, PixelArea area)
      : scaler_(scaler), now_(now), on_terminal_(on_terminal), area_(area) {}

  const PixelArea& area() const { return area_; }
  // The same frames over another area of the canvas (inside it).
  CanvasChange over(PixelArea area) const { return {scaler_, now_, on_terminal_, area}; }
  // The model's row that canvas row y shows (-1: none): rows that show the
  // same one are the same.
  int source_row(int y) const { return scaler_.source_y(y); }
  // The colours of canvas row y (any row of the canvas) across the area's
  // columns: area().width of them.
  void row(int y, std::uint8_t* colours) const;
  // The same, with kept_unit where the unit's model pixel did not change.
  void changed_row(int y, std::uint8_t* colours) const;

 private:
  const PictureScaler& scaler_;
  const GraphicsScreen::Pixels& now_;
  const GraphicsScreen::Pixels& on_terminal_;
  PixelArea area_;
};

class PictureEncoder {
 public:
  virtual ~PictureEncoder() = default;

  // The canvas for a terminal of this size; the encoder keeps where it lies.
  virtual CanvasLayout lay_out(const TerminalGeometry& geometry) = 0;
  // What takes the picture away beyond erasing the cells (a constant),
  // sent before every erase and on every way out.
  virtual std::string_view removal() const { return {}; }
  // The terminal was erased to black: nothing of the picture is shown.
  virtual void erased() = 0;
  // Appends the bytes that bring the change onto the terminal.
  virtual void draw(const CanvasChange& change, std::string& out) = 0;
};

// The size of the terminal's cells in pixels: as TIOCGWINSZ says, else as
// the terminal answered (XTWINOPS), else those of a 640 x 480 terminal.
struct CellPixels {
  int width = 1;
  int height = 1;
};
CellPixels cell_pixels(const TerminalGeometry& geometry, const TerminalAnswers& answers);

// Where an image encoder's canvas lies in the terminal: its size in pixels,
// bounded, and its top-left corner in the terminal's pixels, centred.
struct ImageCanvas {
  CellPixels cell;
  int x = 0, y = 0;
  int width = 0, height = 0;
};
// rows: the cell rows the image may use; largest_width/height: the
// protocol's or the terminal's own limit (0: none).
ImageCanvas image_canvas(const TerminalGeometry& geometry, const TerminalAnswers& answers, int rows,
                         int largest_width, int largest_height);

}  // namespace tally
