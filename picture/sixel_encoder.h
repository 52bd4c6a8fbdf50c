// The picture as sixel images (xterm -ti vt340, foot, mlterm, WezTerm, VTE):
// DCS P1 ; P2 ; P3 q, six-pixel bands of colour registers, ST. Each frame
// paints only the changed pixels, in their colours, over the picture the
// terminal already shows (P2 = 1: pixels no colour sets stay as they were).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vt/escape_sequences.h"
#include "picture/picture_encoder.h"

namespace tally {

namespace sixel {

// A 4 among the primary device attributes: the terminal draws sixel.
inline constexpr int device_attribute = 4;
// XTSMGRAPHICS: the largest sixel image (answer CSI ? 2 ; 0 ; width ; height S).
inline constexpr std::string_view geometry_query = "\x1b[?2;1S";
// P2 = 1 leaves pixels no colour sets as they were, so every image may be a
// part of the picture drawn over the rest. An image shown alone that sets
// every pixel needs no parameter (the raster attributes give the aspect).
namespace detail {
inline constexpr std::string_view over_picture_parameters = "0;1q";
inline constexpr std::string_view alone_parameters = "q";
}  // namespace detail
inline constexpr std::string_view image_start = esc::Joined<esc::DCS, detail::over_picture_parameters>::text;
inline constexpr std::string_view opaque_image_start = esc::Joined<esc::DCS, detail::alone_parameters>::text;

}  // namespace sixel

// A sixel image of the colours (width x height, row after row), drawn at
// the cursor: the raster size, the colour registers it uses, the bands. A
// unit holding kept_unit is left as the terminal shows it; an image with
// none is one picture alone (a whole frame).
std::string sixel_image(const std::vector<std::uint8_t>& colours, int width, int height);

// How a frame's image covers the picture: only the changed pixels, or the
// whole cells they lie in, for a terminal that keeps one image per cell
// (mlterm), where a later image's unset pixels show the cell's background.
enum class SixelPainting { changed_pixels, whole_cells };

class SixelEncoder final : public PictureEncoder {
 public:
  explicit SixelEncoder(const TerminalAnswers& answers,
                        SixelPainting painting = SixelPainting::changed_pixels)
      : answers_(answers), painting_(painting) {}

  CanvasLayout lay_out(const TerminalGeometry& geometry) override;
  void erased() override {}
  void draw(const CanvasChange& change, std::string& out) override;

 private:
  void draw_whole_cells(const CanvasChange& change, std::string& out);

  TerminalAnswers answers_;
  SixelPainting painting_;
  ImageCanvas canvas_;
};

}  // namespace tally
