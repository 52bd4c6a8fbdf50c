/*
 * Builds one batch of queries from the geometry and profile, picks a way of drawing from the
 * answers, and makes the encoder for that way. The same answers serve the choice and then the
 * kitty or sixel encoder, while the cell encoder needs just the profile.
 */
#include "picture/picture_choice.h"

#include "vt/escape_sequences.h"
#include "picture/cell_encoder.h"
#include "picture/kitty_encoder.h"
#include "picture/sixel_encoder.h"

namespace tally {

namespace {

// A side the terminal states (XTSMGRAPHICS; 0: not stated) too small for
// the picture.
bool stated_too_small(int side, int smallest) { return side > 0 && side < smallest; }

}  // namespace

std::string picture_queries(const TerminalGeometry& geometry, const TerminalProfile& profile) {
  std::string queries;
  if (!inside_multiplexer(profile)) queries += kitty::query;
  // Asked only when the geometry lacks a pixel size; cell_pixels then falls back on the answer.
  if (geometry.pixel_width <= 0 || geometry.pixel_height <= 0) queries += esc::XTWINOPS_report_pixels;
  queries += sixel::geometry_query;
  queries += esc::DA1_request;
  return queries;
}

PictureWay choose_picture_way(const TerminalAnswers& answers) {
  if (kitty::query_answered(answers)) return PictureWay::kitty;
  // Kitty has been tried first, so it wins where both are offered. A stated width of 32 is below
  // 64 and leads to cells, while 0 means not stated and passes.
  if (answers.has_device_attribute(sixel::device_attribute) &&
      !stated_too_small(answers.sixel_max_width, smallest_useful_image_width) &&
      !stated_too_small(answers.sixel_max_height, smallest_useful_image_height))
    return PictureWay::sixel;
  return PictureWay::cells;
}

std::unique_ptr<PictureEncoder> make_picture_encoder(PictureWay way, const TerminalAnswers& answers,
                                                     const TerminalProfile& profile) {
  switch (way) {
    case PictureWay::kitty: return std::make_unique<KittyEncoder>(answers);
    case PictureWay::sixel:
      return std::make_unique<SixelEncoder>(answers, profile.one_image_per_cell
                                                         ? SixelPainting::whole_cells
                                                         : SixelPainting::changed_pixels);
    case PictureWay::cells: break;
  }
  // Cells need no graphics protocol, so this is also the fallback.
  return std::make_unique<CellEncoder>(profile.colour_depth,
                                       profile.terminfo.background_colour_erase
                                           ? CellPainter::Blanks::erased
                                           : CellPainter::Blanks::written);
}

}  // namespace tally
