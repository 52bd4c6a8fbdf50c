/*
 * Passes the picture's requests on to the terminal device, which is taken only after it reports a
 * screen terminal; otherwise take returns false.
 */
#include "picture/graphics_terminal.h"

#include <string_view>

namespace tally {

bool DeviceGraphicsTerminal::take() {
  if (!device_.has_screen_terminal()) return false;
  device_.take_terminal();
  return true;
}

TerminalAnswers DeviceGraphicsTerminal::ask(std::string_view queries) {
  return device_.query(queries);
}

void DeviceGraphicsTerminal::own_picture(std::string_view removal) {
  device_.show_own_picture(ScreenAtEnd::blank, removal);
}

}  // namespace tally
