#include "terminal/terminal_profile.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace tally {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The codeset of the user's character locale. A locale that does not exist
// (a LANG naming one never generated) is the C locale, as for setlocale.
std::string locale_codeset() {
  locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr))
    user = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return {};
  std::string codeset = ::nl_langinfo_l(CODESET, user);
  ::freelocale(user);
  return codeset;
}

// Only true colour is asked for by name: gnome-terminal, konsole, kitty and
// others set COLORTERM=truecolor (or 24bit) in the shells they start.
bool asks_for_true_colour(std::string_view colour_term) {
  return colour_term == "truecolor" || colour_term == "24bit";
}

// The colours the screens are drawn with. GNU screen 4.9 drops 24-bit SGR
// (keeping only dim and reverse) whatever the terminal outside takes, and
// its windows inherit the COLORTERM of the terminal it was started from:
// inside it the entry alone says, and only an entry of every 24-bit colour
// (colors#0x1000000, as the -direct entries have) gets them. tmux converts
// 24-bit colours for the terminal outside, so COLORTERM holds there.
ColourDepth judge_colour_depth(const TerminalEnvironment& environment,
                               const TerminalProfile& profile) {
  constexpr int every_24_bit_colour = 1 << 24;
  if (profile.multiplexer == Multiplexer::screen)
    return profile.terminfo.colours >= every_24_bit_colour ? ColourDepth::true_colour
                                                           : ColourDepth::ansi_16;
  return asks_for_true_colour(environment.colour_term) ? ColourDepth::true_colour
                                                       : ColourDepth::ansi_16;
}

// Every judgement by a terminal's name or a multiplexer's variable: one
// line per quirk.
void judge_by_names(const TerminalEnvironment& environment, TerminalProfile& profile) {
  const std::string_view type = environment.term;
  // GNU screen in its windows (STY; TERM screen* unless tmux set it, as an
  // old tmux does), else tmux (TMUX, or TERM tmux*).
  if (!environment.sty.empty() || (environment.tmux.empty() && type.starts_with("screen")))
    profile.multiplexer = Multiplexer::screen;
  else if (!environment.tmux.empty() || type.starts_with("tmux"))
    profile.multiplexer = Multiplexer::tmux;
  // mlterm keeps one image per cell; over ssh only its TERM comes along.
  if (!environment.mlterm.empty() || type.starts_with("mlterm")) profile.one_image_per_cell = true;
  // rxvt-unicode's entries have no Se, and its DECSCUSR 0 blinks.
  if (type.starts_with("rxvt-unicode")) profile.steady_block_cursor_by_default = true;
}

}  // namespace

TerminalEnvironment process_terminal_environment() {
  TerminalEnvironment environment;
  environment.term = variable("TERM");
  environment.colour_term = variable("COLORTERM");
  environment.tmux = variable("TMUX");
  environment.sty = variable("STY");
  environment.mlterm = variable("MLTERM");
  environment.codeset = locale_codeset();
  return environment;
}

TerminalProfile judge_terminal_profile(const TerminalEnvironment& environment,
                                       const TerminalCapabilities& terminfo) {
  TerminalProfile profile;
  profile.type = environment.term;
  profile.terminfo = terminfo;
  profile.codeset = environment.codeset;
  judge_by_names(environment, profile);
  profile.colour_depth = judge_colour_depth(environment, profile);
  return profile;
}

TerminalProfile read_terminal_profile(const TerminalEnvironment& environment) {
  return judge_terminal_profile(environment, read_terminal_capabilities(environment.term));
}

TerminalProfile read_terminal_profile() { return read_terminal_profile(process_terminal_environment()); }

}  // namespace tally
