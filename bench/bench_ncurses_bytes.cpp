// The presenter's terminal output against ncurses's, screen for screen. A
// scripted tm4 session runs on an in-memory console; the screen the user
// sees after each key (when the program waits for the next one) is handed
// in turn to our presenter and to ncurses (TERM=xterm-256color, 80 x 25,
// writing to a file), and the bytes each sends for that change are counted.
// Goals: no step above ncurses, the whole session at most 0.75 x ncurses.
// A second replay adds every frame of the two title animations as its own
// step, as a terminal someone watches now gets them.
// Run: build/bench_ncurses_bytes [--bytes] [--frames] (--bytes also prints
// our output of each step, escaped; --frames the table of the replay with
// every animation frame too)
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "base/stop.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/pc_colours.h"
#include "vt/terminal_input.h"
#include "vt/terminal_presenter.h"
#include "tool/tool.h"

// After our headers: ncurses defines macros (border, clear, ...) that would
// rename their members.
#define NCURSES_WIDECHAR 1
#include <ncurses.h>

namespace tally {
namespace {

struct Step {
  std::string what;
  TextScreen screen;
};

// A console that hands the program one scripted key each time it waits
// for input, and keeps the screen it showed just before: the screen after
// the previous key, complete.
class SessionRecorder : public ConsoleDevice {
 public:
  SessionRecorder(std::vector<std::pair<std::string, std::string>> keys, bool with_frames)
      : keys_(keys.begin(), keys.end()), with_frames_(with_frames) {}

  void present(const TextScreen& screen) override { shown_ = screen; }
  void present_frame(const TextScreen& screen) override {
    if (with_frames_) steps_.push_back({"animation frame", screen});
  }
  InputRead read_input(int timeout_ms) override {
    return read_terminal_keys(input_, timeout_ms, [this](int wait_ms) {
      BytesRead read;
      if (wait_ms >= 0) return read;  // only a program that waits gets the next key
      if (shown_) steps_.push_back({next_step_, *shown_});
      if (keys_.empty()) {
        read.ended = true;
        return read;
      }
      next_step_ = keys_.front().first;
      bytes_ = std::move(keys_.front().second);
      read.bytes = bytes_;
      keys_.pop_front();
      return read;
    });
  }
  bool input_pending() const override { return input_.pending(); }
  int pending_key_wait_ms() const override { return escape_silence_ms; }
  void settle_input(std::deque<Text>& keys) override { input_.settle(keys); }
  bool input_is_terminal() const override { return true; }
  bool output_is_terminal() const override { return true; }
  void write_standard_output(std::string_view) override {}
  void bell() override {}
  void sound_tone(int, double) override {}
  void restore() override {}

  std::vector<Step>& steps() { return steps_; }

 private:
  std::deque<std::pair<std::string, std::string>> keys_;
  std::string bytes_;  // the key being read
  TerminalInput input_;
  bool with_frames_;
  std::optional<TextScreen> shown_;
  std::string next_step_ = "title (first paint)";
  std::vector<Step> steps_;
};

// The session: the title, the layout, an entry, every result screen over
// every other (R A B T R B A T B R T A R: all twelve ordered pairs), menu
// moves with wrap-around both ways, the quit prompt and its refusal.
std::vector<Step> record_session(bool with_frames) {
  std::vector<std::pair<std::string, std::string>> keys = {
      {"layout after the space bar", " "},
      {"I: the entry prompt", "i"},
      {"entry: 1", "1"},
      {"entry: 2", "2"},
      {"entry: .", "."},
      {"entry: 5", "5"},
      {"entry: Enter, 12.5 on the status line", "\r"},
      {"Roots of 12.5 right after the entry", "r"},
  };
  const char* names[] = {"Roots", "Algebra", "Bases", "Trig"};
  const char letters[] = {'r', 'a', 'b', 't'};
  const int order[] = {0, 1, 2, 3, 0, 2, 1, 3, 2, 0, 3, 1, 0};
  for (std::size_t i = 1; i < std::size(order); ++i)
    keys.push_back({std::string(names[order[i]]) + " over " + names[order[i - 1]],
                    std::string(1, letters[order[i]])});
  keys.push_back({"menu move left (4)", "4"});
  keys.push_back({"menu move left (4)", "4"});
  keys.push_back({"menu move left (4)", "4"});
  keys.push_back({"menu move left (4), wraps to 12", "4"});
  keys.push_back({"menu move right (6), wraps to 1", "6"});
  keys.push_back({"menu move right (6)", "6"});
  keys.push_back({"Q: the quit prompt", "q"});
  keys.push_back({"N: quit refused", "n"});
  SessionRecorder recorder(std::move(keys), with_frames);
  Console console(recorder, "TM4     ");
  Tool tool(console);
  try {
    run_tool(tool);
  } catch (const ProgramStop&) {
  }
  return std::move(recorder.steps());
}

// ncurses on a file of its own, 80 x 25, colours as pairs of ANSI indexes,
// for a terminal of the type named.
class NcursesScreen {
 public:
  explicit NcursesScreen(const char* type) {
    std::setlocale(LC_ALL, "C.UTF-8");
    ::setenv("TERM", type, 1);
    ::setenv("LINES", "25", 1);
    ::setenv("COLUMNS", "80", 1);
    use_env(TRUE);
    output_ = std::tmpfile();
    input_ = std::fopen("/dev/null", "r");
    screen_ = newterm(type, output_, input_);
    if (screen_ == nullptr) {
      std::fprintf(stderr, "ncurses: no %s terminal description\n", type);
      std::exit(2);
    }
    set_term(screen_);
    nonl();  // lets ncurses move down with a line feed, as we may
    start_color();
    for (int foreground = 0; foreground < pc_colour_count; ++foreground)
      for (int background = 0; background < bright; ++background)
        init_pair(static_cast<short>(pair_of(foreground, background)),
                  static_cast<short>(pc_to_ansi_colour(foreground)),
                  static_cast<short>(pc_to_ansi_colour(background)));
    written_ = size();
  }
  ~NcursesScreen() {
    endwin();
    delscreen(screen_);
    std::fclose(output_);
    std::fclose(input_);
  }

  // The bytes ncurses sends to bring the terminal to this screen.
  std::size_t update(const TextScreen& screen) {
    for (int row = 1; row <= screen_rows; ++row)
      for (int column = 1; column <= screen_columns; ++column) {
        const Cell& cell = screen.cell(row, column);
        char32_t glyph = cp437_code_points[cell.code];
        if (glyph == 0x00A0) glyph = 0x0020;  // as the presenter shows it
        wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
        cchar_t character;
        setcchar(&character, text, cell.blink ? A_BLINK : A_NORMAL,
                 static_cast<short>(pair_of(cell.foreground, cell.background)), nullptr);
        // The last cell of the last row reports an error (no room to move
        // on) but is written.
        mvadd_wch(row - 1, column - 1, &character);
      }
    if (screen.cursor_visible()) {
      leaveok(stdscr, FALSE);
      curs_set(1);
      const int column = screen.cursor_column() > screen_columns ? screen_columns
                                                                 : screen.cursor_column();
      move(screen.cursor_row() - 1, column - 1);
    } else {
      curs_set(0);
      leaveok(stdscr, TRUE);
    }
    refresh();
    std::fflush(output_);
    const std::size_t now = size();
    const std::size_t sent = now - written_;
    written_ = now;
    return sent;
  }

 private:
  static int pair_of(int foreground, int background) {
    return 1 + foreground * bright + background;
  }
  std::size_t size() const {
    std::fflush(output_);
    struct stat status {};
    ::fstat(::fileno(output_), &status);
    return static_cast<std::size_t>(status.st_size);
  }

  FILE* output_ = nullptr;
  FILE* input_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::size_t written_ = 0;
};

std::string escaped(const std::string& bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code == 0x1b) out += "\\e";
    else if (code == '\r') out += "\\r";
    else if (code == '\n') out += "\\n";
    else if (code == '\b') out += "\\b";
    else out += byte;
  }
  return out;
}

}  // namespace
}  // namespace tally

namespace tally {
namespace {

struct Replay {
  std::size_t ours = 0;
  std::size_t theirs = 0;
  double worst = 0;  // the highest ratio of a step
};

// Each step through a fresh presenter and a fresh ncurses; prints a table
// row per step when asked.
// The terminal: xterm-256color, with bce; or screen-256color, without it, on
// which both write blanks rather than erase them.
enum class Terminal { xterm, screen };

Replay replay(const std::vector<Step>& steps, bool table, bool show_bytes,
              Terminal terminal = Terminal::xterm) {
  const bool bce = terminal == Terminal::xterm;
  TerminalPresenter presenter(ColourDepth::ansi_16,
                              bce ? BlankCells::erased : BlankCells::written_as_spaces);
  NcursesScreen ncurses(bce ? "xterm-256color" : "screen-256color");
  Replay totals;
  if (table) std::printf("| step | tm4 | ncurses | tm4 / ncurses |\n|---|---:|---:|---:|\n");
  for (const Step& step : steps) {
    const std::string ours = presenter.render(step.screen, {});
    const std::size_t theirs = ncurses.update(step.screen);
    totals.ours += ours.size();
    totals.theirs += theirs;
    const double ratio =
        theirs == 0 ? (ours.empty() ? 0.0 : 99.0)
                    : static_cast<double>(ours.size()) / static_cast<double>(theirs);
    if (ratio > totals.worst) totals.worst = ratio;
    if (table)
      std::printf("| %s | %zu B | %zu B | %.2f |\n", step.what.c_str(), ours.size(), theirs,
                  ratio);
    if (show_bytes) std::printf("    %s\n", escaped(ours).c_str());
  }
  return totals;
}

double ratio_of(const Replay& replay) {
  return static_cast<double>(replay.ours) / static_cast<double>(replay.theirs);
}

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
  using namespace tally;
  bool show_bytes = false;
  bool show_frames = false;
  for (int i = 1; i < argc; ++i) {
    show_bytes = show_bytes || std::strcmp(argv[i], "--bytes") == 0;
    show_frames = show_frames || std::strcmp(argv[i], "--frames") == 0;
  }
  const std::vector<Step> steps = record_session(false);
  const Replay session = replay(steps, true, show_bytes);
  std::printf("| **session (%zu steps)** | **%zu B** | **%zu B** | **%.2f** |\n", steps.size(),
              session.ours, session.theirs, ratio_of(session));
  const bool met = session.worst <= 1.0 && ratio_of(session) <= 0.75;
  std::printf("\nhighest step ratio %.2f (goal <= 1.00), session %.2f (goal <= 0.75): %s\n",
              session.worst, ratio_of(session), met ? "met" : "NOT met");

  const std::vector<Step> animated = record_session(true);
  const Replay frames = replay(animated, show_frames, show_frames && show_bytes);
  std::printf("with every animation frame a step (%zu steps): tm4 %zu B, ncurses %zu B, "
              "%.2f; highest step ratio %.2f\n",
              animated.size(), frames.ours, frames.theirs, ratio_of(frames), frames.worst);
  const Replay without_bce = replay(steps, false, false, Terminal::screen);
  std::printf("on a terminal without bce (screen-256color), blanks written: tm4 %zu B, "
              "ncurses %zu B, %.2f; highest step ratio %.2f\n",
              without_bce.ours, without_bce.theirs, ratio_of(without_bce), without_bce.worst);
  return met ? 0 : 1;
}
