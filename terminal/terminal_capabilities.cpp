#include "terminal/terminal_capabilities.h"

#include <cstring>
#include <string_view>

// Last: its capability macros (columns, lines, ...) would rename ordinary words.
#include <term.h>

namespace tally {

namespace {

// A string capability without its padding marks ("$<5>", "$<2*/>"), which
// only delay a slow terminal and are not for it to read.
std::string without_padding(const char* capability) {
  std::string text;
  for (std::string_view rest = capability; !rest.empty();) {
    if (rest.starts_with("$<")) {
      const std::size_t end = rest.find('>');
      if (end != std::string_view::npos) {
        rest.remove_prefix(end + 1);
        continue;
      }
    }
    text += rest.front();
    rest.remove_prefix(1);
  }
  return text;
}

// tigetstr's answer for a capability the entry has; (char*)-1 means the name
// is not a string capability, nullptr that the entry lacks it.
std::string string_capability(const char* name) {
  char* value = ::tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return without_padding(value);
}

}  // namespace

TerminalCapabilities read_terminal_capabilities(const char* terminal_type) {
  TerminalCapabilities capabilities;
  const bool dumb = terminal_type != nullptr && std::strcmp(terminal_type, "dumb") == 0;
  if (dumb) capabilities.cursor_addressing = false;
  if (terminal_type == nullptr || *terminal_type == '\0') return capabilities;

  // setupterm sets libtinfo's current terminal; it is read and freed here,
  // so that nothing of curses stays behind. With a place for the error it
  // neither prints nor ends the program when there is no entry.
  TERMINAL* before = cur_term;
  int error = 0;
  if (::setupterm(terminal_type, -1, &error) != 0 || error != 1) {
    if (cur_term != before) set_curterm(before);
    return capabilities;
  }
  capabilities.entry_found = true;
  capabilities.background_colour_erase = ::tigetflag("bce") > 0;
  capabilities.cursor_addressing = !dumb && !string_capability("cup").empty();
  capabilities.keypad_transmit_on = string_capability("smkx");
  capabilities.keypad_transmit_off = string_capability("rmkx");
  capabilities.cursor_style_reset = string_capability("Se");
  TERMINAL* read = set_curterm(before);
  ::del_curterm(read);
  return capabilities;
}

}  // namespace tally
