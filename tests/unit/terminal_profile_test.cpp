// The terminal's profile judged from its environment: the multiplexer, the
// colours, and each correction by a terminal's name. The judgement is pure
// (an environment and an entry in, a profile out), so no real variable or
// terminal is needed; the last tests read Debian's terminfo.
#include "terminal/terminal_profile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace tally {
namespace {

TerminalEnvironment with_term(const char* term) {
  TerminalEnvironment environment;
  environment.term = term;
  return environment;
}

// Names for the judgements, so that a failure says what differed.
std::string name(ColourDepth depth) {
  return depth == ColourDepth::true_colour ? "24-bit colour" : "16 ANSI colours";
}

std::string name(Multiplexer multiplexer) {
  switch (multiplexer) {
    case Multiplexer::tmux: return "tmux";
    case Multiplexer::screen: return "GNU screen";
    case Multiplexer::none: break;
  }
  return "no multiplexer";
}

std::string shown(const TerminalEnvironment& environment) {
  return "TERM=" + environment.term + " COLORTERM=" + environment.colour_term +
         " TMUX=" + environment.tmux + " STY=" + environment.sty + " MLTERM=" + environment.mlterm;
}

// tmux sets TMUX in its panes and TERM to tmux-256color (an old one, or one
// told so, to screen); GNU screen sets STY and TERM to screen or
// screen.<outer terminal>. A variable set but empty is as if unset (the
// environment holds both as the empty text).
TEST(TerminalProfile, TheMultiplexerByItsVariablesOrTerminalType) {
  constexpr const char* tmux = "/tmp/tmux-1000/default,4242,0";
  constexpr const char* sty = "4242.pts-1.host";
  const struct {
    const char* term;
    const char* tmux;
    const char* sty;
    Multiplexer multiplexer;
  } cases[] = {
      {"xterm-256color", tmux, "", Multiplexer::tmux},
      {"screen", tmux, "", Multiplexer::tmux},
      {"tmux-256color", "", "", Multiplexer::tmux},
      {"tmux", "", "", Multiplexer::tmux},
      {"xterm-256color", "", sty, Multiplexer::screen},
      {"screen", "", "", Multiplexer::screen},
      {"screen.xterm-256color", "", "", Multiplexer::screen},
      {"screen-256color", "", "", Multiplexer::screen},
      // screen started inside tmux: its windows have both; screen is the
      // nearer, and it is the one that drops what it cannot pass.
      {"screen", tmux, sty, Multiplexer::screen},
      {"xterm", "", "", Multiplexer::none},
      {"xterm-kitty", "", "", Multiplexer::none},
      {"st-256color", "", "", Multiplexer::none},
      {"", "", "", Multiplexer::none},
  };
  for (const auto& c : cases) {
    TerminalEnvironment environment = with_term(c.term);
    environment.tmux = c.tmux;
    environment.sty = c.sty;
    const TerminalProfile profile = judge_terminal_profile(environment, {});
    EXPECT_EQ(name(profile.multiplexer), name(c.multiplexer)) << shown(environment);
    EXPECT_EQ(inside_multiplexer(profile), c.multiplexer != Multiplexer::none) << shown(environment);
  }
}

// mlterm sets MLTERM to its version in the shell it starts, and TERM to
// mlterm unless told otherwise; over ssh only TERM comes along.
TEST(TerminalProfile, MltermKeepsOneImagePerCell) {
  const struct {
    const char* term;
    const char* mlterm;
    bool one_image_per_cell;
  } cases[] = {
      {"xterm", "3.9.0", true},
      {"mlterm", "", true},
      {"mlterm-256color", "", true},
      {"xterm-256color", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    TerminalEnvironment environment = with_term(c.term);
    environment.mlterm = c.mlterm;
    EXPECT_EQ(judge_terminal_profile(environment, {}).one_image_per_cell, c.one_image_per_cell)
        << shown(environment);
  }
}

// rxvt-unicode (urxvt(7)) takes DECSCUSR 0 as a blinking block while its
// own cursor is a steady block; a family is known by its name's start only.
TEST(TerminalProfile, RxvtUnicodesCursorIsASteadyBlockByDefault) {
  const struct {
    const char* term;
    bool steady_block;
  } cases[] = {
      {"rxvt-unicode", true},
      {"rxvt-unicode-256color", true},
      {"my-rxvt-unicode", false},
      {"xterm-256color", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(judge_terminal_profile(with_term(c.term), {}).steady_block_cursor_by_default,
              c.steady_block)
        << c.term;
}

// Only COLORTERM's two names for 24-bit colour ask for it.
TEST(TerminalProfile, TrueColourWhereColortermAsksForIt) {
  const struct {
    const char* colour_term;
    ColourDepth depth;
  } cases[] = {
      {"truecolor", ColourDepth::true_colour},
      {"24bit", ColourDepth::true_colour},
      {"", ColourDepth::ansi_16},
      {"yes", ColourDepth::ansi_16},
      {"TRUECOLOR", ColourDepth::ansi_16},
      {"truecolour", ColourDepth::ansi_16},
      {"rxvt-xpm", ColourDepth::ansi_16},
  };
  for (const auto& c : cases) {
    TerminalEnvironment environment = with_term("xterm-256color");
    environment.colour_term = c.colour_term;
    EXPECT_EQ(name(judge_terminal_profile(environment, {}).colour_depth), name(c.depth)) << c.colour_term;
  }
}

// GNU screen 4.9 drops 24-bit SGR whatever the terminal outside takes (it
// keeps only dim and reverse), and its windows inherit the COLORTERM of the
// terminal it was started from: inside screen the colours are the entry's,
// and COLORTERM is not read. tmux converts 24-bit colours for the terminal
// outside, so there COLORTERM still counts.
TEST(TerminalProfile, InsideScreenTheColoursAreTheEntrysNeverColorterm) {
  constexpr const char* sty = "4242.pts-1.host";
  constexpr const char* tmux = "/tmp/tmux-1000/default,4242,0";
  const struct {
    const char* term;
    const char* tmux;
    const char* sty;
    int colours;  // the entry's colors
    ColourDepth depth;
  } cases[] = {
      {"screen", "", sty, 8, ColourDepth::ansi_16},
      {"screen-256color", "", sty, 256, ColourDepth::ansi_16},
      {"screen.xterm-256color", "", "", 256, ColourDepth::ansi_16},
      {"xterm-256color", "", sty, 256, ColourDepth::ansi_16},  // TERM set again inside
      {"screen", tmux, sty, 8, ColourDepth::ansi_16},          // screen inside tmux
      // An entry that says it shows every 24-bit colour is believed.
      {"xterm-direct", "", sty, 0x1000000, ColourDepth::true_colour},
      {"tmux-256color", tmux, "", 256, ColourDepth::true_colour},
      {"screen", tmux, "", 8, ColourDepth::true_colour},  // an old tmux's TERM
      {"xterm-256color", "", "", 256, ColourDepth::true_colour},
  };
  for (const auto& c : cases) {
    TerminalEnvironment environment = with_term(c.term);
    environment.colour_term = "truecolor";
    environment.tmux = c.tmux;
    environment.sty = c.sty;
    TerminalCapabilities entry;
    entry.entry_found = true;
    entry.colours = c.colours;
    EXPECT_EQ(name(judge_terminal_profile(environment, entry).colour_depth), name(c.depth))
        << shown(environment) << " colors#" << c.colours;
  }
}

// The profile carries its environment's TERM and codeset and the entry as read.
TEST(TerminalProfile, CarriesTheTypeTheCodesetAndTheEntry) {
  TerminalEnvironment environment = with_term("xterm-256color");
  environment.codeset = "ISO-8859-1";
  TerminalCapabilities entry;
  entry.entry_found = true;
  entry.colours = 256;
  entry.background_colour_erase = true;
  entry.line_drawing_on = "\x1b(0";
  entry.keys.insert = "\x1b[2~";
  const TerminalProfile profile = judge_terminal_profile(environment, entry);
  EXPECT_EQ(profile.type, "xterm-256color");
  EXPECT_EQ(profile.codeset, "ISO-8859-1");
  EXPECT_TRUE(profile.terminfo.entry_found);
  EXPECT_EQ(profile.terminfo.colours, 256);
  EXPECT_TRUE(profile.terminfo.background_colour_erase);
  EXPECT_EQ(profile.terminfo.line_drawing_on, "\x1b(0");
  EXPECT_EQ(profile.terminfo.keys.insert, "\x1b[2~");
}

// Read from the environment given, with the entry of its TERM.
TEST(TerminalProfile, ReadWithTheEntryOfItsType) {
  const TerminalProfile xterm = read_terminal_profile(with_term("xterm-256color"));
  EXPECT_TRUE(xterm.terminfo.entry_found);
  EXPECT_EQ(xterm.terminfo.colours, 256);
  EXPECT_EQ(xterm.terminfo.cursor_style_reset, "\x1b[2 q");
  const TerminalProfile dumb = read_terminal_profile(with_term("dumb"));
  EXPECT_FALSE(dumb.terminfo.cursor_addressing);
  const TerminalProfile none = read_terminal_profile(TerminalEnvironment{});
  EXPECT_FALSE(none.terminfo.entry_found);
  EXPECT_EQ(none.terminfo.colours, -1);
  EXPECT_EQ(none.type, "");
}

// Sets (or with no value unsets) one environment variable for the life of
// the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The process's own variables, each read as it is (unset as empty).
TEST(TerminalProfile, TheProcessEnvironmentIsReadAsItIs) {
  const ScopedVariable term("TERM", "screen.xterm-256color");
  const ScopedVariable colour_term("COLORTERM", "truecolor");
  const ScopedVariable tmux("TMUX", nullptr);
  const ScopedVariable sty("STY", "4242.pts-1.host");
  const ScopedVariable mlterm("MLTERM", "");
  const TerminalEnvironment environment = process_terminal_environment();
  EXPECT_EQ(environment.term, "screen.xterm-256color");
  EXPECT_EQ(environment.colour_term, "truecolor");
  EXPECT_EQ(environment.tmux, "");
  EXPECT_EQ(environment.sty, "4242.pts-1.host");
  EXPECT_EQ(environment.mlterm, "");
}

// The codeset of the locale the user's variables name (LC_ALL first), as
// setlocale(LC_CTYPE, "") would take it; a locale that does not exist is
// the C locale's ASCII. The program's own locale stays as it was.
TEST(TerminalProfile, TheCodesetOfTheUsersLocale) {
  const std::string program_locale = std::setlocale(LC_CTYPE, nullptr);
  const struct {
    const char* lc_all;
    const char* codeset;
  } cases[] = {
      {"C.UTF-8", "UTF-8"},
      {"C", "ANSI_X3.4-1968"},
      {"POSIX", "ANSI_X3.4-1968"},
      {"xx_NO.such-locale", "ANSI_X3.4-1968"},
  };
  for (const auto& c : cases) {
    const ScopedVariable lc_all("LC_ALL", c.lc_all);
    EXPECT_EQ(process_terminal_environment().codeset, c.codeset) << c.lc_all;
  }
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), program_locale);
}

}  // namespace
}  // namespace tally
