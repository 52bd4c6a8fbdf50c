#include "picture/graphics_terminal.h"

#include <cstdlib>
#include <string_view>

namespace tally {

namespace {

// Every terminal answers DA1 at once, so this only matters for one that
// does not.
constexpr int answer_timeout_ms = 100;

}  // namespace

bool names_a_multiplexer(const char* tmux, const char* sty, const char* term) {
  if ((tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0')) return true;
  const std::string_view name = term != nullptr ? term : "";
  return name.starts_with("tmux") || name.starts_with("screen");
}

bool names_one_image_per_cell_terminal(const char* mlterm, const char* term) {
  if (mlterm != nullptr && *mlterm != '\0') return true;
  return std::string_view(term != nullptr ? term : "").starts_with("mlterm");
}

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

bool DeviceGraphicsTerminal::inside_multiplexer() const {
  return names_a_multiplexer(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"));
}

bool DeviceGraphicsTerminal::one_image_per_cell() const {
  return names_one_image_per_cell_terminal(std::getenv("MLTERM"), std::getenv("TERM"));
}

}  // namespace tally
