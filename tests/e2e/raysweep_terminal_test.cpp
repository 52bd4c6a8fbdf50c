// raysweep with no desktop: the picture drawn in the terminal, read back
// by libvterm (coloured cells) or by the tests' own picture terminal (sixel
// and kitty images), and compared with the scaled model sweep after sweep.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/graphics_decoders.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/test_pictures.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// Where the picture goes: the largest 4:3 rectangle of the canvas (in
// units of real_width x real_height pixels), centred.
struct Fit {
  int x, y, width, height;
};
Fit fit(int width, int height) { return four_by_three_place<Fit>(width, height); }

// One look at the picture: the colour number of every canvas unit.
struct Look {
  int width = 0, height = 0;
  std::vector<int> colours;
  int at(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

// What a look shows of the model: where it breaks the rules, or the colour
// of the sweep under way and of the one before.
struct Sweeping {
  std::string fault;  // empty: the look is a state of the model
  int older = -1, newer = -1;
  int painted = 0;    // units inside the picture not black
};

// Nearest neighbour at the centre of each unit; row 0 and column 0 of the
// model are never drawn; the swept area holds the sweep under way (from
// top, left, bottom or right: sweeps 1 to 4 of the first cycles) over the
// one before.
Sweeping read_sweep(const Look& look, const Fit& picture) {
  Sweeping result;
  auto model_x = [&](int x) { return static_cast<int>((x - picture.x + 0.5) * 640 / picture.width); };
  auto model_y = [&](int y) { return static_cast<int>((y - picture.y + 0.5) * 200 / picture.height); };
  std::vector<int> seen(16, 0);
  for (int y = 0; y < look.height; ++y)
    for (int x = 0; x < look.width; ++x) {
      const int colour = look.at(x, y);
      const bool inside = x >= picture.x && x < picture.x + picture.width && y >= picture.y &&
                          y < picture.y + picture.height;
      if (colour < 0) {
        result.fault = "a colour not of the palette at " + std::to_string(x) + "," + std::to_string(y);
        return result;
      }
      if (!inside || model_x(x) == 0 || model_y(y) == 0) {
        if (colour != 0) {
          result.fault = "not black at " + std::to_string(x) + "," + std::to_string(y);
          return result;
        }
        continue;
      }
      if (colour != 0) ++result.painted;
      ++seen[static_cast<std::size_t>(colour)];
    }
  std::vector<int> present;
  for (int n = 0; n < 16; ++n)
    if (seen[static_cast<std::size_t>(n)] > 0) present.push_back(n);
  if (present.size() > 2) {
    result.fault = "more than two colours in the swept area";
    return result;
  }
  if (present.empty()) return result;
  result.older = present.front();
  result.newer = present.back();
  if (present.size() == 1) return result;
  if (result.newer != result.older + 1 && !(result.older == 0 && result.newer == 1)) {
    result.fault = "colours " + std::to_string(result.older) + " and " + std::to_string(result.newer);
    return result;
  }
  // The newer colour covers the model from where its sweep began up to its front.
  const int sweep = (result.newer - 1) % 4 + 1;
  int newest_key = -100000, oldest_key = 100000;
  for (int y = picture.y; y < picture.y + picture.height; ++y)
    for (int x = picture.x; x < picture.x + picture.width; ++x) {
      if (model_x(x) == 0 || model_y(y) == 0) continue;
      const int key = sweep == 1 ? model_y(y) : sweep == 2 ? model_x(x) : sweep == 3 ? -model_y(y) : -model_x(x);
      if (look.at(x, y) == result.newer) newest_key = std::max(newest_key, key);
      else oldest_key = std::min(oldest_key, key);
    }
  if (newest_key >= oldest_key) result.fault = "sweep " + std::to_string(sweep) + " has no straight front";
  return result;
}

Look cells_look(const PtyTerminal& terminal, int rows, int columns) {
  return {columns, 2 * rows, half_block_pixels(terminal.screen())};
}

// Holds the program still while the terminal catches up, so that a look
// sees whole frames.
template <typename Read>
auto look_while_stopped(PtyTerminal& terminal, Read read) {
  ::kill(terminal.child_pid(), SIGSTOP);
  terminal.pump(100ms);
  terminal.pump(50ms);
  auto result = read();
  ::kill(terminal.child_pid(), SIGCONT);
  return result;
}

// Looks every quarter second: every look a state of
// the model, the sweeps moving on in order.
template <typename LookAt>
void expect_sweeps_move_on(PtyTerminal& terminal, const Fit& picture, LookAt look_at,
                           const std::string& name) {
  // The first look once the picture is up (the terminal black all over).
  ASSERT_TRUE(terminal.wait_until([&] { return look_at().at(0, 0) == 0; }, 5s)) << name << ": no picture";
  std::vector<int> newer_colours;
  int most_painted = 0;
  // Until three sweeps have been seen, with room for a busy machine.
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  for (int n = 0; newer_colours.size() < 3 && std::chrono::steady_clock::now() < give_up; ++n) {
    const auto next_look = std::chrono::steady_clock::now() + 250ms;
    while (std::chrono::steady_clock::now() < next_look) terminal.pump(10ms);
    const Look look = look_while_stopped(terminal, look_at);
    const Sweeping sweeping = read_sweep(look, picture);
    ASSERT_EQ(sweeping.fault, "") << name << ", look " << n;
    most_painted = std::max(most_painted, sweeping.painted);
    if (sweeping.newer > 0 && (newer_colours.empty() || newer_colours.back() != sweeping.newer))
      newer_colours.push_back(sweeping.newer);
  }
  ASSERT_GE(newer_colours.size(), 3u) << name << ": the sweeps did not move on, newest colour "
                                      << (newer_colours.empty() ? -1 : newer_colours.back());
  for (std::size_t i = 1; i < newer_colours.size(); ++i)
    EXPECT_EQ(newer_colours[i], newer_colours[i - 1] + 1) << name << ": sweeps out of order";
  // Nearly all of the picture is painted once a sweep has crossed it.
  EXPECT_GT(most_painted, picture.width * picture.height * 9 / 10) << name;
}

void expect_ends_on_space_leaving_the_terminal_as_before(PtyTerminal& terminal, const termios& before,
                                                         const std::string& name) {
  terminal.type("q\r\x1b[A\x1b");
  EXPECT_FALSE(terminal.wait_exit(400ms).has_value()) << name << ": other keys end nothing";
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(3s), 0) << name;
  EXPECT_TRUE(same_settings(terminal.settings(), before)) << name;
  EXPECT_EQ(terminal.cursor_row(), 1) << name;
  EXPECT_EQ(terminal.cursor_column(), 1) << name;
  EXPECT_TRUE(terminal.cursor_visible()) << name;
}

TEST(RaysweepInATerminal, CellsShowTheScaledModelSweepAfterSweep) {
  const struct {
    int rows, columns;
    std::vector<std::string> environment;
  } cases[] = {
      {25, 80, {}},
      {50, 160, {"COLORTERM=truecolor"}},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.columns) + " x " + std::to_string(c.rows);
    PtyTerminal terminal(c.rows, c.columns);
    const termios before = terminal.settings();
    SpawnOptions options;
    options.extra_environment = c.environment;
    terminal.spawn(RAYSWEEP_PATH, options);
    // Two pixels a cell, about square: the picture in columns x 2 rows.
    const Fit picture = fit(c.columns, 2 * c.rows);
    expect_sweeps_move_on(terminal, picture, [&] { return cells_look(terminal, c.rows, c.columns); }, name);
    // A resize rescales the picture and draws it again.
    const int rows = c.rows * 6 / 5, columns = c.columns * 3 / 4;
    terminal.resize(rows, columns);
    for (const auto until = std::chrono::steady_clock::now() + 500ms; std::chrono::steady_clock::now() < until;)
      terminal.pump(10ms);
    const Sweeping resized =
        read_sweep(look_while_stopped(terminal, [&] { return cells_look(terminal, rows, columns); }),
                   fit(columns, 2 * rows));
    EXPECT_EQ(resized.fault, "") << name << " resized";
    EXPECT_GT(resized.painted, 0) << name << " resized";
    expect_ends_on_space_leaving_the_terminal_as_before(terminal, before, name);
    for (int row = 1; row <= rows; ++row) {
      EXPECT_EQ(terminal.row_text(row, 1, columns), std::string(static_cast<std::size_t>(columns), ' '))
          << name << ", row " << row;
      EXPECT_EQ(terminal.cell(row, 1).background, -1) << name << ": the picture's colours stay";
    }
  }
}

TEST(RaysweepInATerminal, SixelAndKittyImagesShowTheScaledModel) {
  constexpr int rows = 25, columns = 80, cell_width = 8, cell_height = 16;
  const struct {
    GraphicsProtocol protocol;
    bool pixels_reported;  // in TIOCGWINSZ; else only in answer to XTWINOPS 14
  } cases[] = {{GraphicsProtocol::kitty, true}, {GraphicsProtocol::sixel, true}, {GraphicsProtocol::kitty, false}};
  for (const auto& c : cases) {
    const GraphicsProtocol protocol = c.protocol;
    const bool kitty = protocol == GraphicsProtocol::kitty;
    const std::string name = std::string(kitty ? "kitty" : "sixel") +
                             (c.pixels_reported ? "" : ", pixel size in an answer");
    PtyTerminal terminal(rows, columns, c.pixels_reported ? columns * cell_width : 0,
                         c.pixels_reported ? rows * cell_height : 0);
    terminal.answer_queries_with([protocol](std::string_view output) {
      // XTWINOPS 14 answered as CSI 4 ; height ; width t, before DA1.
      std::string reply;
      if (output.find("\x1b[14t") != std::string_view::npos)
        reply = "\x1b[4;" + std::to_string(rows * cell_height) + ";" + std::to_string(columns * cell_width) + "t";
      return reply + answer_queries_as(protocol, output);
    });
    terminal.keep_output();
    const termios before = terminal.settings();
    terminal.spawn(RAYSWEEP_PATH);
    // A sixel image must not reach the last row (it would scroll the screen).
    const int canvas_height = (kitty ? rows : rows - 1) * cell_height;
    const Fit picture = fit(columns * cell_width, canvas_height);
    std::size_t fed = 0;
    PictureTerminal shown(rows, columns, cell_width, cell_height);
    auto look_at = [&] {
      shown.feed(std::string_view(terminal.output()).substr(fed));
      fed = terminal.output().size();
      const std::vector<Pixel> pixels = shown.picture();
      Look look{shown.width(), canvas_height, {}};
      for (int y = 0; y < canvas_height; ++y)
        for (int x = 0; x < shown.width(); ++x)
          // Exact for kitty, within the whole percents of sixel.
          look.colours.push_back(pc_colour_number(pixels[static_cast<std::size_t>(y * shown.width() + x)],
                                                  kitty ? 0 : sixel_colour_tolerance));
      return look;
    };
    expect_sweeps_move_on(terminal, picture, look_at, name);
    EXPECT_EQ(shown.unknown_strings(), 0) << name;
    EXPECT_GT(kitty ? static_cast<int>(shown.kitty_images()) : shown.sixel_images(), 0) << name;
    expect_ends_on_space_leaving_the_terminal_as_before(terminal, before, name);
    shown.feed(std::string_view(terminal.output()).substr(fed));
    // The images are gone and the screen erased in the terminal's own colours.
    EXPECT_EQ(shown.kitty_images(), 0u) << name;
    const std::vector<Pixel> after = shown.picture();
    EXPECT_EQ(std::count(after.begin(), after.end(), unpainted), static_cast<long>(after.size())) << name;
  }
}

// A signal that ends the program leaves the terminal as the space bar does:
// images gone, blank, cursor top-left and shown, settings given back.
TEST(RaysweepInATerminal, ASignalLeavesTheTerminalBlankAndAsBefore) {
  constexpr int rows = 25, columns = 80;
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    for (const bool kitty : {true, false}) {
      const std::string name = std::string(kitty ? "kitty" : "cells") + ", signal " + std::to_string(signal_number);
      PtyTerminal terminal(rows, columns, columns * 8, rows * 16);
      if (kitty)
        terminal.answer_queries_with([](std::string_view output) { return answer_queries_as(GraphicsProtocol::kitty, output); });
      terminal.keep_output();
      const termios before = terminal.settings();
      terminal.spawn(RAYSWEEP_PATH);
      for (const auto until = std::chrono::steady_clock::now() + 700ms; std::chrono::steady_clock::now() < until;)
        terminal.pump(10ms);
      ::kill(terminal.child_pid(), signal_number);
      EXPECT_EQ(terminal.wait_exit(5s), 128 + signal_number) << name;
      EXPECT_TRUE(same_settings(terminal.settings(), before)) << name;
      EXPECT_EQ(terminal.cursor_row(), 1) << name;
      EXPECT_EQ(terminal.cursor_column(), 1) << name;
      EXPECT_TRUE(terminal.cursor_visible()) << name;
      for (int row = 1; row <= rows; ++row) {
        EXPECT_EQ(terminal.row_text(row), std::string(columns, ' ')) << name << ", row " << row;
        EXPECT_EQ(terminal.cell(row, 40).background, -1) << name << ", row " << row;
      }
      PictureTerminal shown(rows, columns, 8, 16);
      shown.feed(terminal.output());
      EXPECT_EQ(shown.kitty_images(), 0u) << name;
    }
  }
}

// Keys from a pipe, the picture in the terminal: the terminal is still
// asked what it can do, and given back as it was.
TEST(RaysweepInATerminal, WithKeysFromAPipeTheTerminalIsStillAsked) {
  PtyTerminal terminal(25, 80, 640, 400);
  terminal.answer_queries_with([](std::string_view output) { return answer_queries_as(GraphicsProtocol::sixel, output); });
  terminal.keep_output();
  const termios before = terminal.settings();
  terminal.spawn(RAYSWEEP_PATH, keys_from_an_open_pipe());
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.output().find("\x1bP0;1q") != std::string::npos; }))
      << "no sixel image";
  // The terminal is not the keyboard: its settings are the user's, but for
  // the echo, off so that a late answer is never shown over the picture.
  termios without_echo = before;
  without_echo.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  EXPECT_TRUE(same_settings(terminal.settings(), without_echo)) << "the terminal is not the keyboard";
  terminal.type("q ");
  EXPECT_EQ(terminal.wait_exit(5s), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

// A space typed before raysweep starts waits for the first poll and ends
// it after the first line.
TEST(RaysweepInATerminal, ASpaceTypedBeforeTheStartEndsItAfterTheFirstLine) {
  PtyTerminal terminal;
  const termios before = terminal.settings();
  terminal.type(" ");
  terminal.spawn(RAYSWEEP_PATH);
  EXPECT_EQ(terminal.wait_exit(5s), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

// The answers of a terminal of each way, with its pixel size in TIOCGWINSZ:
// kitty's graphics protocol, sixel, or neither (libvterm's own answers).
enum class Way { kitty, sixel, cells };

const char* name_of(Way way) { return way == Way::kitty ? "kitty" : way == Way::sixel ? "sixel" : "cells"; }

// The picture a terminal of the way shows, as colour numbers over the area
// the picture is fitted to.
class ShownPicture {
 public:
  ShownPicture(Way way, int rows, int columns, int cell_width, int cell_height)
      : way_(way), rows_(rows), columns_(columns), cell_height_(cell_height),
        pictures_(rows, columns, cell_width, cell_height) {}

  Look look(PtyTerminal& terminal) {
    if (way_ == Way::cells) return cells_look(terminal, rows_, columns_);
    pictures_.feed(std::string_view(terminal.output()).substr(fed_));
    fed_ = terminal.output().size();
    const std::vector<Pixel> pixels = pictures_.picture();
    Look look{pictures_.width(), height(), {}};
    for (int y = 0; y < look.height; ++y)
      for (int x = 0; x < look.width; ++x)
        look.colours.push_back(pc_colour_number(pixels[static_cast<std::size_t>(y * look.width + x)],
                                                way_ == Way::sixel ? sixel_colour_tolerance : 0));
    return look;
  }
  Fit picture() const {
    if (way_ == Way::cells) return fit(columns_, 2 * rows_);
    return fit(pictures_.width(), height());
  }

 private:
  // A sixel image keeps off the last row (it would scroll the screen).
  int height() const { return (way_ == Way::sixel ? rows_ - 1 : rows_) * cell_height_; }

  Way way_;
  int rows_, columns_, cell_height_;
  PictureTerminal pictures_;
  std::size_t fed_ = 0;
};

// Over a link of 256 kbit/s (the terminal's side read at 32 KB/s) each way
// still sweeps in about a second at 80 x 25, and the space bar ends it at
// once: the picture never queues up more than the link carries.
TEST(RaysweepInATerminal, OverASlowLinkTheSweepsKeepTheirPace) {
  constexpr int rows = 25, columns = 80, cell_width = 8, cell_height = 16;
  for (const Way way : {Way::kitty, Way::sixel, Way::cells}) {
    const std::string name = name_of(way);
    PtyTerminal terminal(rows, columns, columns * cell_width, rows * cell_height);
    // The link splits the queries anywhere: they are answered once the
    // batch's last (DA1) has come through whole.
    if (way != Way::cells)
      terminal.answer_queries_with([way, seen = std::string(), answered = false](std::string_view output) mutable {
        if (answered) return std::string();
        seen += output;
        if (seen.find("\x1b[c") == std::string::npos) return std::string();
        answered = true;
        return answer_queries_as(way == Way::kitty ? GraphicsProtocol::kitty : GraphicsProtocol::sixel, seen);
      });
    terminal.keep_output();
    terminal.limit_reading(32 * 1024);
    SpawnOptions options;
    options.arguments = {"--terminal"};
    terminal.spawn(RAYSWEEP_PATH, options);
    ShownPicture shown(way, rows, columns, cell_width, cell_height);
    // When each sweep's colour is first seen as the newest.
    std::vector<std::pair<int, std::chrono::steady_clock::time_point>> sweeps_seen;
    const auto give_up = std::chrono::steady_clock::now() + 15s;
    while (sweeps_seen.size() < 4 && std::chrono::steady_clock::now() < give_up) {
      terminal.pump(20ms);
      const Sweeping sweeping = read_sweep(shown.look(terminal), shown.picture());
      if (sweeping.newer > 0 && (sweeps_seen.empty() || sweeps_seen.back().first != sweeping.newer))
        sweeps_seen.emplace_back(sweeping.newer, std::chrono::steady_clock::now());
    }
    ASSERT_EQ(sweeps_seen.size(), 4u) << name << ": the sweeps did not move on";
    // The first seen may have begun before; the next ones are whole sweeps.
    for (std::size_t at = 2; at < sweeps_seen.size(); ++at) {
      const double seconds = std::chrono::duration<double>(sweeps_seen[at].second - sweeps_seen[at - 1].second).count();
      EXPECT_GT(seconds, 0.7) << name << ", sweep " << sweeps_seen[at - 1].first;
      EXPECT_LT(seconds, 1.4) << name << ", sweep " << sweeps_seen[at - 1].first;
    }
    terminal.type(" ");
    const auto typed = std::chrono::steady_clock::now();
    EXPECT_EQ(terminal.wait_exit(3s), 0) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - typed, 200ms) << name << ": the space bar waited for the link";
  }
}

// Resident memory of a process at its peak, in kilobytes (0: unknown).
long peak_resident_kilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Told of 65535 x 65535 pixels (TIOCGWINSZ, XTWINOPS or XTSMGRAPHICS), the
// picture stays within its bound: under a limit of 256 MB of address space
// raysweep runs, draws, stays under 64 MB resident and ends on the space bar.
TEST(RaysweepInATerminal, AHugePixelSizeKeepsMemoryBounded) {
  const struct {
    const char* name;
    GraphicsProtocol protocol;
    int pixel_width, pixel_height;  // in TIOCGWINSZ
    std::string extra_answer;
  } cases[] = {
      {"kitty, TIOCGWINSZ", GraphicsProtocol::kitty, 65535, 65535, ""},
      {"kitty, XTWINOPS", GraphicsProtocol::kitty, 0, 0, "\x1b[4;100000;100000t"},
      {"sixel, TIOCGWINSZ and XTSMGRAPHICS", GraphicsProtocol::sixel, 65535, 65535, "\x1b[?2;0;65535;65535S"},
  };
  for (const auto& c : cases) {
    PtyTerminal terminal(25, 80, c.pixel_width, c.pixel_height);
    const GraphicsProtocol protocol = c.protocol;
    const bool kitty = protocol == GraphicsProtocol::kitty;
    const std::string extra = c.extra_answer;
    terminal.answer_queries_with([protocol, extra](std::string_view output) {
      std::string reply = output.find("\x1b[c") != std::string_view::npos ? extra : "";
      return reply + answer_queries_as(protocol, output);
    });
    terminal.keep_output();
    SpawnOptions options;
    options.arguments = {"--as=268435456", RAYSWEEP_PATH, "--terminal"};
    terminal.spawn("/usr/bin/prlimit", options);
    // Two seconds of sweeps.
    for (const auto until = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < until;)
      terminal.pump(10ms);
    const long peak = peak_resident_kilobytes(terminal.child_pid());
    EXPECT_GT(peak, 0) << c.name;
    EXPECT_LT(peak, 64 * 1024) << c.name << ": kilobytes resident at the peak";
    const std::string& output = terminal.output();
    EXPECT_NE(output.find(kitty ? "\x1b_Ga=T" : "\x1bP0;1q"), std::string::npos) << c.name << ": no picture drawn";
    terminal.type(" ");
    EXPECT_EQ(terminal.wait_exit(3s), 0) << c.name;
  }
}

// Inside tmux or GNU screen (as their variables or TERM say) no kitty
// query goes out, even to a terminal that would answer it: tmux takes the
// string for its pane title. The picture is drawn as the terminal allows.
TEST(RaysweepInATerminal, InsideAMultiplexerNoKittyQuery) {
  const std::vector<std::vector<std::string>> environments = {
      {"TMUX=/tmp/tmux-1000/default,4242,0"}, {"STY=4242.pts-1.host"}, {"TERM=tmux-256color"}, {"TERM=screen"}};
  for (const std::vector<std::string>& environment : environments) {
    PtyTerminal terminal(25, 80, 640, 400);
    // A terminal that answers as kitty would and lists sixel too.
    terminal.answer_queries_with([](std::string_view output) {
      std::string reply;
      if (output.find("a=q") != std::string_view::npos) reply += "\x1b_Gi=31;OK\x1b\\";
      if (output.find("\x1b[c") != std::string_view::npos) reply += "\x1b[?62;4;22c";
      return reply;
    });
    terminal.keep_output();
    SpawnOptions options;
    options.arguments = {"--terminal"};
    options.extra_environment = environment;
    terminal.spawn(RAYSWEEP_PATH, options);
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.output().find("\x1bP0;1q") != std::string::npos; }))
        << environment[0] << ": drawn in sixel";
    terminal.type(" ");
    EXPECT_EQ(terminal.wait_exit(3s), 0) << environment[0];
    EXPECT_EQ(terminal.output().find("\x1b_"), std::string::npos) << environment[0] << ": an APC string was sent";
  }
}

// Where the terminal's erases take its own background (GNU screen's entry
// has no bce), the picture in cells is written, never erased with ECH, and
// the screen is written black in spaces.
TEST(RaysweepInATerminal, WithoutBackgroundEraseTheCellsAreWritten) {
  PtyTerminal terminal(25, 80);
  terminal.keep_output();
  SpawnOptions options;
  options.arguments = {"--terminal"};
  options.extra_environment = {"TERM=screen", "STY=4242.pts-1.host"};
  terminal.spawn(RAYSWEEP_PATH, options);
  for (const auto until = std::chrono::steady_clock::now() + 1500ms; std::chrono::steady_clock::now() < until;)
    terminal.pump(10ms);
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(3s), 0);
  const std::string& output = terminal.output();
  // ECH is CSI, digits, X.
  bool erase_character = false;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
    if (end < output.size() && output[end] == 'X') erase_character = true;
  }
  EXPECT_FALSE(erase_character) << "a run of cells erased instead of written";
  EXPECT_NE(output.find(std::string(80, ' ')), std::string::npos) << "the screen written black in spaces";
}

// The parameters of every SGR sequence in the output, in order.
std::vector<int> sgr_parameters(const std::string& output) {
  std::vector<int> parameters;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < output.size() && ((output[end] >= '0' && output[end] <= '9') || output[end] == ';')) ++end;
    if (end >= output.size() || output[end] != 'm') continue;
    int number = 0;
    for (std::size_t i = at + 2; i <= end; ++i) {
      if (i < end && output[i] != ';') {
        number = number * 10 + (output[i] - '0');
        continue;
      }
      parameters.push_back(number);
      number = 0;
    }
  }
  return parameters;
}

// GNU screen drops 24-bit SGR, and its windows inherit the COLORTERM of the
// terminal it was started from (gnome-terminal, konsole and kitty set
// truecolor): inside it the cells take the 16 colours its entry gives,
// whatever COLORTERM says. tmux converts 24-bit colours for the terminal
// outside, so there COLORTERM still counts.
TEST(RaysweepInATerminal, InsideGnuScreenTheCellsKeepToTheEntrysColours) {
  const struct {
    const char* name;
    std::vector<std::string> environment;
    bool true_colour;
  } cases[] = {
      {"GNU screen", {"TERM=screen", "STY=4242.pts-1.host", "COLORTERM=truecolor"}, false},
      {"tmux", {"TERM=tmux-256color", "TMUX=/tmp/tmux-1000/default,4242,0", "COLORTERM=truecolor"}, true},
  };
  for (const auto& c : cases) {
    PtyTerminal terminal(25, 80);
    terminal.keep_output();
    SpawnOptions options;
    options.arguments = {"--terminal"};
    options.extra_environment = c.environment;
    terminal.spawn(RAYSWEEP_PATH, options);
    for (const auto until = std::chrono::steady_clock::now() + 1500ms; std::chrono::steady_clock::now() < until;)
      terminal.pump(10ms);
    terminal.type(" ");
    EXPECT_EQ(terminal.wait_exit(3s), 0) << c.name;
    int extended = 0, ansi_backgrounds = 0;
    for (const int parameter : sgr_parameters(terminal.output())) {
      if (parameter == 38 || parameter == 48) ++extended;
      if ((parameter >= 40 && parameter <= 47) || (parameter >= 100 && parameter <= 107)) ++ansi_backgrounds;
    }
    if (c.true_colour) {
      EXPECT_GT(extended, 0) << c.name << ": 24-bit colours, as COLORTERM asks";
    } else {
      EXPECT_EQ(extended, 0) << c.name << ": a 24-bit colour sent";
      EXPECT_GT(ansi_backgrounds, 10) << c.name << ": the cells drawn in the 16 colours";
    }
  }
}

}  // namespace
}  // namespace tally::e2e
