#include "terminal/terminal_capabilities.h"

#include <string>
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

// tigetnum's answer: -1 where the entry lacks it, -2 for a name that is no
// number capability; both are "not said".
int number_capability(const char* name) {
  const int value = ::tigetnum(name);
  return value < 0 ? -1 : value;
}

TerminfoKeys read_keys() {
  TerminfoKeys keys;
  keys.insert = string_capability("kich1");
  keys.delete_key = string_capability("kdch1");
  keys.home = string_capability("khome");
  keys.end = string_capability("kend");
  keys.page_up = string_capability("kpp");
  keys.page_down = string_capability("knp");
  keys.up = string_capability("kcuu1");
  keys.down = string_capability("kcud1");
  keys.left = string_capability("kcub1");
  keys.right = string_capability("kcuf1");
  for (std::size_t n = 0; n < keys.function.size(); ++n)
    keys.function[n] = string_capability(("kf" + std::to_string(n + 1)).c_str());
  return keys;
}

}  // namespace

TerminalCapabilities read_terminal_capabilities(std::string_view terminal_type) {
  TerminalCapabilities capabilities;
  const bool dumb = terminal_type == "dumb";
  if (dumb) capabilities.cursor_addressing = false;
  if (terminal_type.empty()) return capabilities;
  const std::string type(terminal_type);

  // setupterm sets libtinfo's current terminal; it is read and freed here,
  // so that nothing of curses stays behind. With a place for the error it
  // neither prints nor ends the program when there is no entry.
  TERMINAL* before = cur_term;
  int error = 0;
  if (::setupterm(type.c_str(), -1, &error) != 0 || error != 1) {
    if (cur_term != before) set_curterm(before);
    return capabilities;
  }
  capabilities.entry_found = true;
  capabilities.colours = number_capability("colors");
  capabilities.background_colour_erase = ::tigetflag("bce") > 0;
  capabilities.cursor_addressing = !dumb && !string_capability("cup").empty();
  capabilities.keypad_transmit_on = string_capability("smkx");
  capabilities.keypad_transmit_off = string_capability("rmkx");
  capabilities.cursor_style_reset = string_capability("Se");
  capabilities.line_drawing_characters = string_capability("acsc");
  capabilities.line_drawing_on = string_capability("smacs");
  capabilities.line_drawing_off = string_capability("rmacs");
  capabilities.line_drawing_enable = string_capability("enacs");
  capabilities.keys = read_keys();
  TERMINAL* read = set_curterm(before);
  ::del_curterm(read);
  return capabilities;
}

}  // namespace tally
