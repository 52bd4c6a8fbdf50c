#include "programs/surface_choice.h"

namespace tally {

SurfaceChoice::SurfaceChoice(TerminalDevice& device, WindowPresenter& window,
                             TerminalGraphicsPresenter& terminal, bool terminal_only)
    : device_(device), window_(window), terminal_(terminal), terminal_only_(terminal_only) {}

bool SurfaceChoice::open() {
  if (!terminal_only_ && window_.open()) {
    chosen_ = &window_;
    // Keys come from the window; a terminal adds its own, but only while we
    // are in its foreground (started with "&", the terminal stays the
    // shell's). Started from a desktop entry, /dev/null is no keyboard.
    device_.ignore_character_device_input();
    device_.take_terminal_in_foreground();
    // The text screen stays blank with the cursor at the top-left; a signal
    // leaves it so too, as the space bar does.
    device_.end_signals_as(ScreenAtEnd::blank);
    return true;
  }
  if (terminal_.open()) {
    chosen_ = &terminal_;
    return true;
  }
  return false;
}

void SurfaceChoice::line_drawn(const GraphicsScreen& screen, const LineDrawn& line) {
  if (chosen_ != nullptr) chosen_->line_drawn(screen, line);
}

}  // namespace tally
