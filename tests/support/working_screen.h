// A text screen as tm4 works with it: white on black, cleared, all 25 rows
// in the text window.
#pragma once

#include "console/pc_colours.h"
#include "console/text_screen.h"

namespace tally {

inline TextScreen working_screen() {
  TextScreen screen;
  screen.set_colours(white, black, black);
  screen.clear_screen();
  screen.set_text_window(1, 25);
  return screen;
}

}  // namespace tally
