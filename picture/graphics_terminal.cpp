#include "picture/graphics_terminal.h"

#include <string_view>

namespace tally {

namespace {

// Every terminal answers DA1 at once, so this only matters for one that
// does not.
constexpr int answer_timeout_ms = 100;

}  // namespace

bool DeviceGraphicsTerminal::take() {
  if (!device_.has_screen_terminal()) return false;
  device_.take_terminal();
  return true;
}

TerminalAnswers DeviceGraphicsTerminal::ask(std::string_view queries) {
  return device_.query(queries, answer_timeout_ms);
}

void DeviceGraphicsTerminal::own_picture(std::string_view removal) {
  device_.show_own_picture(ScreenAtEnd::blank, removal);
}

}  // namespace tally
