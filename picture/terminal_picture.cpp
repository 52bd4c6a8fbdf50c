#include "picture/terminal_picture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "vt/escape_sequences.h"
#include "console/pc_colours.h"
#include "vt/colour_parameter.h"

namespace tally {

TerminalGraphicsPresenter::TerminalGraphicsPresenter(GraphicsTerminal& terminal)
    : terminal_(terminal) {}

bool TerminalGraphicsPresenter::open() {
  if (!terminal_.take()) return false;
  // Blank first, so that a query a terminal does not know lands on a clean screen.
  terminal_.write(esc::Joined<esc::SGR_reset, esc::ED_all, esc::CUP_home>::text);
  const TerminalProfile& profile = terminal_.profile();
  const TerminalAnswers answers = terminal_.ask(picture_queries(terminal_.geometry(), profile));
  way_ = choose_picture_way(answers);
  encoder_ = make_picture_encoder(way_, answers, profile);
  terminal_.own_picture(encoder_->removal());
  GraphicsScreen black_screen;
  black_screen.open();
  show(black_screen);
  return true;
}

void TerminalGraphicsPresenter::lay_out() {
  geometry_ = terminal_.geometry();
  const CanvasLayout canvas = encoder_->lay_out(geometry_);
  scaler_ = PictureScaler(fit_picture(canvas.width, canvas.height, canvas.unit_width, canvas.unit_height),
                          canvas.width, canvas.height);
}

void TerminalGraphicsPresenter::erase(std::string& out) {
  out += encoder_->removal();
  out += esc::DECAWM_off;
  out += esc::DECTCEM_hide;
  // The terminal black all over; the picture is then drawn as what changed
  // from black.
  std::string black_background;
  append_colour_parameter(black_background, black, ColourRole::background,
                          terminal_.profile().colour_depth);
  out += esc::SGR_reset;
  esc::SGR(out, black_background);
  // The first erase may keep the shell's screen in the scrollback, as the
  // clear command does; later ones (after a resize) leave it as it is.
  out += erased_once_ ? esc::erase_display_in_place : esc::ED_all;
  erased_once_ = true;
  if (!terminal_.profile().terminfo.background_colour_erase) {
    // Erased cells show the terminal's own background: black spaces over all.
    // (Bounded as the picture is, for a terminal that claims any size.)
    const std::string blank_row(static_cast<std::size_t>(std::clamp(geometry_.columns, 0, largest_canvas_side)), ' ');
    for (int row = 1; row <= std::min(geometry_.rows, largest_canvas_side); ++row) {
      esc::CUP(out, row, 1);
      out += blank_row;
    }
  }
  encoder_->erased();
  on_terminal_.fill(black);
}

void TerminalGraphicsPresenter::show(const GraphicsScreen& screen) {
  std::string out;
  if (terminal_.terminal_revision() != terminal_revision_drawn_) {
    terminal_revision_drawn_ = terminal_.terminal_revision();
    picture_stale_ = true;
  }
  if (picture_stale_ || terminal_.geometry() != geometry_) {
    lay_out();
    erase(out);
    picture_stale_ = false;
  }
  // The model's rows and columns that changed since the last frame.
  const GraphicsScreen::Pixels& pixels = screen.pixels();
  int first_row = -1;
  int last_row = -1;
  int first_column = graphics_width;
  int last_column = -1;
  for (int y = 0; y < graphics_height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * graphics_width;
    const std::uint8_t* now = pixels.data() + start;
    const std::uint8_t* before = on_terminal_.data() + start;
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
  if (first_row >= 0) {
    const PixelArea changed = scaler_.canvas_area_of(
        {first_column, first_row, last_column - first_column + 1, last_row - first_row + 1});
    encoder_->draw(CanvasChange(scaler_, pixels, on_terminal_, changed), out);
    on_terminal_ = pixels;
  }
  if (!out.empty()) terminal_.write(out);
}

void TerminalGraphicsPresenter::line_drawn(const GraphicsScreen& screen, const LineDrawn& line) {
  const std::optional<SweepPace::Clock::time_point> show_at = pace_.line_drawn(line);
  if (!show_at) return;
  SweepPace::wait_until(*show_at);
  show(screen);
  pace_.frame_shown();
}

}  // namespace tally
