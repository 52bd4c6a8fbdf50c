// Both programs right in the terminals people use: the keys of st, GNU
// screen and tmux without background-colour erase, the scrollback left
// alone, the cursor's shape given back, and the runs without a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <optional>
#include <csignal>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/xvfb.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// Where a program is on the PATH, or nothing.
std::string path_of(const char* program) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::string candidate = directories.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A scratch directory of the test's own, removed at the end.
struct ScratchDirectory {
  ScratchDirectory() {
    char name[] = "/tmp/tm-reach-XXXXXX";
    path = ::mkdtemp(name) != nullptr ? name : "";
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// GNU screen with a configuration of the test's own (no start-up message, no
// utmp entry, its own socket directory), running the program in its window.
struct InsideScreen {
  ScratchDirectory scratch;
  SpawnOptions options;
  InsideScreen(const std::string& program, std::vector<std::string> arguments = {}) {
    const std::string sockets = scratch.path + "/sockets";
    ::mkdir(sockets.c_str(), 0700);
    const std::string rc = scratch.path + "/screenrc";
    // autodetach off: when the test ends, even by a failed assertion, the
    // outer terminal's hang-up ends screen and the program with it.
    std::ofstream(rc) << "startup_message off\ndeflogin off\nterm screen\nautodetach off\n";
    options.arguments = {"-c", rc, program};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    // screen translates between its window and the outer terminal by the
    // locale; a UTF-8 one, as on every desktop, even where CI has none.
    options.extra_environment = {"SCREENDIR=" + sockets, "SYSSCREENRC=/dev/null",
                                 "LANG=C.UTF-8"};
  }
};

// The first cell of the terminal in the terminal's own background, as
// "row r column c", or nothing: libvterm tells the default colour apart from
// an explicit black.
std::string default_background_cell(const PtyTerminal& terminal, int rows, int columns) {
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= columns; ++column)
      if (terminal.cell(row, column).background == -1)
        return "row " + std::to_string(row) + " column " + std::to_string(column) + " (row: \"" +
               terminal.row_text(row, 1, columns) + "\")";
  return {};
}

// The number entry typed as st sends its keys, with keypad-transmit mode off
// (ESC [ P Delete, ESC [ 4 h Insert, ESC [ H Home, ESC [ 4 ~ End) and on (the
// VT220 forms its terminfo entry lists after smkx): 1234, Home, Delete, End,
// Backspace, Left, Insert, 9, Ctrl+Left, 5, Ctrl+Right, 1, Enter is 5931.
TEST(TerminalReach, StsKeysEditTheNumberEntry) {
  const struct {
    const char* mode;
    std::string home, del, end, left, insert, ctrl_left, ctrl_right;
  } modes[] = {
      {"keypad-transmit off", "\x1b[H", "\x1b[P", "\x1b[4~", "\x1b[D", "\x1b[4h", "\x1b[1;5D",
       "\x1b[1;5C"},
      {"keypad-transmit on", "\x1b[1~", "\x1b[3~", "\x1b[4~", "\x1bOD", "\x1b[2~", "\x1b[1;5D",
       "\x1b[1;5C"},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.mode);
    PtyTerminal terminal;
    SpawnOptions options;
    options.extra_environment = {"TERM=st-256color"};
    terminal.spawn(TM4_PATH, options);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
    terminal.settle();
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    terminal.type("i");
    ASSERT_TRUE(terminal.wait_for_text(23, 30, "New Digit:  "));
    // One key at a time, as typed: a key's bytes arrive in one burst.
    for (const std::string& key :
         {std::string("1"), std::string("2"), std::string("3"), std::string("4"), mode.home,
          mode.del, mode.end, std::string("\x7f"), mode.left, mode.insert, std::string("9"),
          mode.ctrl_left, std::string("5"), mode.ctrl_right, std::string("1")}) {
      terminal.type(key);
      terminal.pump(60ms);
    }
    terminal.type("\r");
    EXPECT_TRUE(terminal.wait_for_text(23, 30, " 5931 ")) << terminal.row_text(23);
    terminal.type("qy");
    EXPECT_EQ(terminal.wait_exit(), 0);
  }
}

// GNU screen does no background-colour erase (its entry has no bce): every
// cell tm4 shows must still be in tm4's colours, none in the terminal's own.
// Started from a terminal that sets COLORTERM=truecolor (gnome-terminal,
// konsole, kitty), screen hands that on but drops 24-bit colours: the
// colours must still be ones screen passes.
TEST(TerminalReach, Tm4InsideGnuScreenShowsNoDefaultBackground) {
  const std::string screen_program = path_of("screen");
  ASSERT_NE(screen_program, "") << "GNU screen is not installed (scripts/setup.sh installs it)";
  for (const std::string colour_term : {"", "truecolor"}) {
    SCOPED_TRACE("COLORTERM=" + colour_term);
    InsideScreen screen(TM4_PATH);
    if (!colour_term.empty()) screen.options.extra_environment.push_back("COLORTERM=" + colour_term);
    PtyTerminal terminal;
    terminal.spawn(screen_program, screen.options);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin.", 10000ms))
        << terminal.row_text(23);
    terminal.settle(300ms);
    EXPECT_EQ(default_background_cell(terminal, 25, 80), "") << "the title";
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    terminal.settle(300ms);
    EXPECT_EQ(default_background_cell(terminal, 25, 80), "") << "the menu";
    terminal.type("i8\r");
    ASSERT_TRUE(terminal.wait_for_text(23, 30, " 8 "));
    terminal.type("r");
    ASSERT_TRUE(terminal.wait_for_text(10, 5, " 8 ^1:   8 "));
    terminal.settle(300ms);
    EXPECT_EQ(default_background_cell(terminal, 25, 80), "") << "the Roots screen";
    terminal.type("qy");
    EXPECT_EQ(terminal.wait_exit(10000ms), 0);
  }
}

// DECSCUSR, CSI Ps SP q: the cursor's shape set.
bool sets_cursor_shape(const std::string& output) {
  static const std::regex decscusr("\x1b\\[[0-9]* q");
  return std::regex_search(output, decscusr);
}

// raysweep never changes the cursor's shape, so it sends no shape at all: a
// reset to the terminal's default would undo the user's own (urxvt's
// blinking cursor made steady).
TEST(TerminalReach, RaysweepSendsNoCursorShape) {
  PtyTerminal terminal;
  terminal.keep_output();
  SpawnOptions options;
  options.arguments = {"--terminal"};
  terminal.spawn(RAYSWEEP_PATH, options);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.bytes_received() > 2000; }));
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_FALSE(sets_cursor_shape(terminal.output()));
}

// tm4 whose cursor never showed (the title, then Quit) sends no shape
// either; one that showed its line editor's cursor gives a shape back at
// the end.
TEST(TerminalReach, Tm4GivesTheShapeBackOnlyWhereItChangedIt) {
  for (const bool entry : {false, true}) {
    SCOPED_TRACE(entry ? "with an entry" : "without an entry");
    PtyTerminal terminal;
    terminal.keep_output();
    terminal.spawn(TM4_PATH);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    if (entry) {
      terminal.type("i");
      ASSERT_TRUE(terminal.wait_for_text(23, 30, "New Digit:  "));
      terminal.type("8\r");
      ASSERT_TRUE(terminal.wait_for_text(23, 30, " 8 "));
    }
    terminal.type("qy");
    EXPECT_EQ(terminal.wait_exit(), 0);
    const std::string& output = terminal.output();
    EXPECT_EQ(sets_cursor_shape(output), entry);
    if (entry) {
      // The last shape sent is the one tm4 found (libvterm answers the
      // shape request with its own, a blinking block) or the default that
      // xterm-256color's Se names, a steady block.
      const std::size_t last_shape = output.rfind(" q");
      ASSERT_NE(last_shape, std::string::npos);
      const std::string last = output.substr(last_shape - 3, 5);
      EXPECT_TRUE(last == "\x1b[1 q" || last == "\x1b[2 q") << "the shape given back";
    }
  }
}

// ssh host tm4: no terminal anywhere (standard input and output pipes, no
// controlling terminal) and SSH_CONNECTION or SSH_CLIENT set. Each program
// says so in one line naming ssh -t, and otherwise runs as it does without a
// terminal: tm4 takes its piped keys, raysweep stops with its line and 5.
TEST(TerminalReach, OverSshWithoutATerminalTheProgramsSaySo) {
  const std::vector<std::string> ssh = {"SSH_CONNECTION=192.0.2.1 51000 192.0.2.2 22"};
  const std::vector<std::string> old_ssh = {"SSH_CLIENT=192.0.2.1 51000 22"};
  for (const auto& environment : {ssh, old_ssh}) {
    SCOPED_TRACE(environment.front());
    const HeadlessRun tm4 = run_headless(TM4_PATH, " i8\rrqy", 10000ms, environment);
    EXPECT_EQ(tm4.exit_status, 0);
    EXPECT_NE(tm4.standard_error.find("no terminal"), std::string::npos) << tm4.standard_error;
    EXPECT_NE(tm4.standard_error.find("ssh -t"), std::string::npos) << tm4.standard_error;
    EXPECT_EQ(std::count(tm4.standard_error.begin(), tm4.standard_error.end(), '\n'), 1)
        << "one line: " << tm4.standard_error;

    const HeadlessRun raysweep = run_headless(RAYSWEEP_PATH, "", 10000ms, environment);
    EXPECT_EQ(raysweep.exit_status, 5);
    EXPECT_NE(raysweep.standard_output.find("Illegal function call"), std::string::npos);
    EXPECT_NE(raysweep.standard_error.find("ssh -t"), std::string::npos) << raysweep.standard_error;
    EXPECT_EQ(std::count(raysweep.standard_error.begin(), raysweep.standard_error.end(), '\n'), 1)
        << "one line: " << raysweep.standard_error;
  }
}

// The same runs outside ssh write nothing to standard error.
TEST(TerminalReach, PipedRunsOutsideSshWriteNoErrors) {
  const HeadlessRun tm4 = run_headless(TM4_PATH, " i8\rrqy");
  EXPECT_EQ(tm4.exit_status, 0);
  EXPECT_EQ(tm4.standard_error, "");
  const HeadlessRun raysweep = run_headless(RAYSWEEP_PATH, "");
  EXPECT_EQ(raysweep.exit_status, 5);
  EXPECT_EQ(raysweep.standard_error, "");
}

// A terminal that cannot place the cursor (TERM=dumb, an editor's shell
// buffer) gets one line saying so, no escape sequence, and status 3.
TEST(TerminalReach, ATerminalWithoutCursorAddressingIsRefused) {
  const struct {
    const char* program;
    std::vector<std::string> arguments;
  } runs[] = {{TM4_PATH, {}}, {RAYSWEEP_PATH, {"--terminal"}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.program);
    PtyTerminal terminal;
    terminal.keep_output();
    SpawnOptions options;
    options.arguments = run.arguments;
    options.extra_environment = {"TERM=dumb"};
    terminal.spawn(run.program, options);
    EXPECT_EQ(terminal.wait_exit(), 3);
    terminal.pump(100ms);
    const std::string& output = terminal.output();
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_NE(output.find("cannot place the cursor"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  }
  // Keys from a pipe and no terminal at all: tm4 runs as it always has.
  const HeadlessRun piped = run_headless(TM4_PATH, " i8\rrqy", 10000ms, {"TERM=dumb"});
  EXPECT_EQ(piped.exit_status, 0);
  EXPECT_EQ(piped.standard_error, "");
}

// A window's picture as RGB bytes, by xwd and ImageMagick.
struct WindowShot {
  int width = 0;
  int height = 0;
  std::string rgb;
  bool white(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return rgb.compare(at, 3, "\xff\xff\xff") == 0;
  }
};

std::optional<WindowShot> shoot_window(const std::string& display, const std::string& title,
                                       const std::string& scratch) {
  const std::string dump = scratch + "/shot.xwd";
  ChildProcess xwd({"/usr/bin/xwd", "-silent", "-nobdrs", "-name", title, "-out", dump},
                   display_environment({"DISPLAY=" + display}));
  if (xwd.wait_exit(10s) != 0) return std::nullopt;
  ChildProcess convert({"/usr/bin/env", "convert", "xwd:" + dump, "ppm:-"}, display_environment({}));
  if (convert.wait_exit(10s) != 0) return std::nullopt;
  const std::string ppm = convert.standard_output();
  // P6 width height 255 (comments between), one blank, the bytes.
  WindowShot shot;
  std::size_t at = 0;
  const auto field = [&]() -> std::string {
    for (;;) {
      while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
      if (at >= ppm.size() || ppm[at] != '#') break;
      while (at < ppm.size() && ppm[at] != '\n') ++at;
    }
    const std::size_t start = at;
    while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    return ppm.substr(start, at - start);
  };
  if (field() != "P6") return std::nullopt;
  shot.width = std::atoi(field().c_str());
  shot.height = std::atoi(field().c_str());
  if (field() != "255" || shot.width <= 0 || shot.height <= 0) return std::nullopt;
  const int header = static_cast<int>(at);
  shot.rgb = ppm.substr(static_cast<std::size_t>(header) + 1);
  if (shot.rgb.size() < static_cast<std::size_t>(shot.width) * shot.height * 3) return std::nullopt;
  return shot;
}

// The first cell of a rows x columns window wholly in white, or nothing.
std::string white_cell(const WindowShot& shot, int rows, int columns) {
  const int cell_width = shot.width / columns;
  const int cell_height = shot.height / rows;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      bool all_white = true;
      for (int y = row * cell_height; y < (row + 1) * cell_height && all_white; ++y)
        for (int x = column * cell_width; x < (column + 1) * cell_width && all_white; ++x)
          all_white = shot.white(x, y);
      if (all_white)
        return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
    }
  return {};
}

// xterm with a light theme (black on white) larger than the screen: every
// cell, beyond the 80 x 25 too, is in tm4's colours, none in xterm's white.
// tm4 has no white background anywhere, so a cell all white is one left in
// the terminal's own.
TEST(TerminalReach, Tm4InALightXtermOf120By40LeavesNoWhiteCell) {
  ASSERT_EQ(::access("/usr/bin/xterm", X_OK), 0) << "xterm is needed (scripts/setup.sh installs it)";
  ASSERT_EQ(::access("/usr/bin/xwd", X_OK), 0) << "xwd is needed (x11-apps)";
  ScratchDirectory scratch;
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string title = "tm4-in-light-xterm";
  // No inner border: the window is the 120 x 40 cells and nothing else.
  ChildProcess xterm({"/usr/bin/xterm", "-bg", "white", "-fg", "black", "-b", "0", "-geometry",
                      "120x40+0+0", "-T", title, "-e", TM4_PATH},
                     display_environment({"DISPLAY=" + server.display()}));
  ASSERT_TRUE(xterm.started());
  const auto shows_no_white_cell = [&](const char* what) {
    std::string found = "no screenshot";
    for (const auto deadline = std::chrono::steady_clock::now() + 15s;
         std::chrono::steady_clock::now() < deadline && xterm.running();) {
      std::this_thread::sleep_for(300ms);
      const std::optional<WindowShot> shot = shoot_window(server.display(), title, scratch.path);
      if (!shot) continue;
      // Something of tm4's drawn (not white, not black), and no white cell.
      bool drawn = false;
      for (std::size_t at = 0; at + 2 < shot->rgb.size() && !drawn; at += 3)
        drawn = shot->rgb.compare(at, 3, "\xff\xff\xff") != 0 && shot->rgb.compare(at, 3, std::string(3, '\0')) != 0;
      found = drawn ? white_cell(*shot, 40, 120) : "nothing drawn yet";
      if (found.empty()) return;
    }
    ADD_FAILURE() << what << ": a white cell at " << found;
  };
  shows_no_white_cell("the title");
  const auto press = [&](const char* keys) {
    ChildProcess focus({"/usr/bin/xdotool", "search", "--sync", "--name", title, "windowfocus", "--sync"},
                       display_environment({"DISPLAY=" + server.display()}));
    (void)focus.wait_exit(5s);
    ChildProcess type({"/usr/bin/xdotool", "type", "--delay", "100", keys},
                      display_environment({"DISPLAY=" + server.display()}));
    (void)type.wait_exit(10s);
  };
  press(" ");
  shows_no_white_cell("the menu");
  press("qy");
  EXPECT_EQ(xterm.wait_exit(10s), 0);
}

// VTE (GNOME Terminal, xfce4-terminal) through its GObject binding under
// Xvfb: its scrollback does not grow after tm4's first paint over a whole
// session (vte_scrollback.py beside this file drives it).
TEST(TerminalReach, VtesScrollbackDoesNotGrowAfterTheFirstPaint) {
  const std::string script = std::filesystem::path(__FILE__).parent_path() / "vte_scrollback.py";
  ASSERT_EQ(::access("/usr/bin/python3", X_OK), 0) << "python3 is needed";
  XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildProcess vte({"/usr/bin/python3", script, TM4_PATH},
                   display_environment({"DISPLAY=" + server.display()}));
  ASSERT_TRUE(vte.started());
  const std::optional<int> status = vte.wait_exit(90s);
  EXPECT_EQ(status, 0) << vte.standard_output() << vte.standard_error()
                       << "(python3-gi and gir1.2-vte-2.91 are needed: scripts/setup.sh installs them)";
  EXPECT_NE(vte.standard_output().find("scrollback after the first paint"), std::string::npos)
      << vte.standard_output();
}

// Keypad-transmit mode on at start where the terminal's entry has smkx, off
// (rmkx) on the way out, whether the program ends by itself or by a signal,
// and off while it is suspended. Without smkx in the entry, neither is sent.
TEST(TerminalReach, KeypadTransmitModeOnWhileTheProgramRuns) {
  const struct {
    const char* type;
    const char* on;   // smkx, from infocmp
    const char* off;  // rmkx
  } entries[] = {
      {"st-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
      {"rxvt-unicode-256color", "\x1b=", "\x1b>"},
      {"linux", "", ""},
  };
  for (const auto& entry : entries) {
    for (const bool by_signal : {false, true}) {
      SCOPED_TRACE(std::string(entry.type) + (by_signal ? ", ended by SIGTERM" : ", Quit"));
      PtyTerminal terminal;
      terminal.keep_output();
      SpawnOptions options;
      options.extra_environment = {std::string("TERM=") + entry.type};
      terminal.spawn(TM4_PATH, options);
      ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
      terminal.type(" ");
      ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
      if (by_signal) {
        ::kill(terminal.child_pid(), SIGTERM);
        EXPECT_EQ(terminal.wait_exit(), 128 + SIGTERM);
      } else {
        terminal.type("qy");
        EXPECT_EQ(terminal.wait_exit(), 0);
      }
      terminal.pump(100ms);
      const std::string& output = terminal.output();
      if (*entry.on == '\0') {
        EXPECT_EQ(output.find("\x1b[?1h"), std::string::npos);
        EXPECT_EQ(output.find("\x1b="), std::string::npos);
        continue;
      }
      const std::size_t on = output.find(entry.on);
      const std::size_t off = output.rfind(entry.off);
      ASSERT_NE(on, std::string::npos) << "smkx at start";
      ASSERT_NE(off, std::string::npos) << "rmkx at the end";
      EXPECT_LT(on, output.find("Press SpaceBar")) << "before the first paint";
      EXPECT_GT(off, output.rfind(entry.on)) << "off after the last on";
    }
  }
}

TEST(TerminalReach, KeypadTransmitModeOffWhileSuspended) {
  PtyTerminal terminal;
  terminal.keep_output();
  SpawnOptions options;
  options.extra_environment = {"TERM=st-256color"};
  options.as_job = true;
  terminal.spawn(TM4_PATH, options);
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
  terminal.settle();
  const std::size_t before_suspension = terminal.output().size();
  ::kill(terminal.child_pid(), SIGTSTP);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.program_stopped(); }));
  terminal.pump(100ms);
  EXPECT_NE(terminal.output().find("\x1b[?1l\x1b>", before_suspension), std::string::npos)
      << "rmkx when suspended";
  const std::size_t before_return = terminal.output().size();
  ::kill(terminal.child_pid(), SIGCONT);
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
  terminal.settle();
  EXPECT_NE(terminal.output().find("\x1b[?1h\x1b=", before_return), std::string::npos)
      << "smkx again on return";
  terminal.type(" ");
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
  terminal.type("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// The terminal answers DECRQSS for DECSCUSR with the user's shape (here a
// blinking bar, 5), or says nothing of it: tm4, whose entry shows its own
// cursor, gives back that shape at the end, else the terminal's default as
// its terminfo entry names it (Se: a steady block for xterm-256color, as
// infocmp -x shows), else rxvt-unicode's steady block (urxvt(1):
// cursorBlink and cursorUnderline are false by default), else DECSCUSR 0;
// by Quit and by a signal alike.
TEST(TerminalReach, Tm4GivesTheUsersCursorShapeBack) {
  const struct {
    const char* what;
    const char* type;    // TERM
    std::string answer;  // to the shape request
    const char* restore;
  } terminals[] = {
      {"a blinking bar", "xterm-256color", "\x1bP1$r5 q\x1b\\", "\x1b[5 q"},
      {"a blinking bar in urxvt", "rxvt-unicode-256color", "\x1bP1$r5 q\x1b\\", "\x1b[5 q"},
      {"no answer", "xterm-256color", "", "\x1b[2 q"},
      {"a refusal", "xterm-256color", "\x1bP0$r\x1b\\", "\x1b[2 q"},
      {"no answer from urxvt", "rxvt-unicode-256color", "", "\x1b[2 q"},
      {"no answer, an entry without Se", "screen", "", "\x1b[0 q"},
  };
  for (const auto& shape : terminals) {
    for (const bool by_signal : {false, true}) {
      SCOPED_TRACE(std::string(shape.what) + (by_signal ? ", ended by SIGTERM" : ", Quit"));
      PtyTerminal terminal;
      terminal.keep_output();
      SpawnOptions options;
      options.extra_environment = {std::string("TERM=") + shape.type};
      const std::string answer = shape.answer;
      terminal.answer_queries_with([answer](std::string_view output) {
        std::string reply;
        if (output.find("\x1bP$q q\x1b\\") != std::string_view::npos) reply += answer;
        if (output.find("\x1b[c") != std::string_view::npos) reply += "\x1b[?62;22c";
        return reply;
      });
      terminal.spawn(TM4_PATH, options);
      ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
      terminal.type(" ");
      ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
      terminal.type("i");
      ASSERT_TRUE(terminal.wait_for_text(23, 30, "New Digit:  "));
      if (by_signal) {
        terminal.settle();
        ::kill(terminal.child_pid(), SIGTERM);
        EXPECT_EQ(terminal.wait_exit(), 128 + SIGTERM);
      } else {
        terminal.type("8\r");
        ASSERT_TRUE(terminal.wait_for_text(23, 30, " 8 "));
        terminal.type("qy");
        EXPECT_EQ(terminal.wait_exit(), 0);
      }
      terminal.pump(100ms);
      const std::string& output = terminal.output();
      const std::size_t last_shape = output.rfind(" q");
      ASSERT_NE(last_shape, std::string::npos);
      ASSERT_GE(last_shape, 3u);
      EXPECT_EQ(output.substr(last_shape - 3, 5), shape.restore) << "the last shape sent";
    }
  }
}

// raysweep's picture in cells inside GNU screen: the picture and the black
// around it in their colours, none in the terminal's own background, also
// when screen was started from a terminal that sets COLORTERM=truecolor.
TEST(TerminalReach, RaysweepInsideGnuScreenShowsNoDefaultBackground) {
  const std::string screen_program = path_of("screen");
  ASSERT_NE(screen_program, "") << "GNU screen is not installed (scripts/setup.sh installs it)";
  for (const std::string colour_term : {"", "truecolor"}) {
    SCOPED_TRACE("COLORTERM=" + colour_term);
    InsideScreen screen(RAYSWEEP_PATH, {"--terminal"});
    if (!colour_term.empty()) screen.options.extra_environment.push_back("COLORTERM=" + colour_term);
    PtyTerminal terminal;
    terminal.spawn(screen_program, screen.options);
    // Some of the picture drawn: a cell of the first sweep's colour.
    ASSERT_TRUE(terminal.wait_until(
        [&] {
          for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
              if (terminal.cell(row, column).background > 0) return true;
          return false;
        },
        10000ms));
    // Early in the first sweep, and a second later.
    for (int look = 0; look < 2; ++look) {
      for (const auto until = std::chrono::steady_clock::now() + (look == 0 ? 300ms : 1000ms);
           std::chrono::steady_clock::now() < until;)
        terminal.pump(20ms);
      EXPECT_EQ(default_background_cell(terminal, 25, 80), "") << "look " << look + 1;
    }
    terminal.type(" ");
    EXPECT_EQ(terminal.wait_exit(10000ms), 0);
  }
}

}  // namespace
}  // namespace tally::e2e
