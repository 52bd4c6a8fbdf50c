// tm4's whole session in a second real terminal, tmux: a server of the
// test's own (its own socket, no configuration), a window of 80 x 25, keys
// sent with send-keys, the screen read back with capture-pane -e (characters
// and colours) and the cursor with display-message.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/tool_session.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

struct TmuxCell {
  std::string text = " ";
  int foreground = -1;  // ANSI 0-15, -1 the default
  int background = -1;
};

struct TmuxScreen {
  std::vector<std::vector<TmuxCell>> rows;
  int cursor_row = 0;  // from 1
  int cursor_column = 0;
  bool cursor_visible = false;
  bool line_wrap = false;

  std::string text(int row, int first, int last) const {
    std::string out;
    for (int column = first; column <= last; ++column) out += rows[row - 1][column - 1].text;
    return out;
  }
};

// The colours of an SGR sequence's parameters, as tmux writes them.
void apply_sgr(const std::string& parameters, TmuxCell& pen) {
  std::vector<int> numbers;
  std::string number;
  for (const char byte : parameters + ";") {
    if (byte == ';' || byte == ':') {
      numbers.push_back(number.empty() ? 0 : std::stoi(number));
      number.clear();
    } else {
      number += byte;
    }
  }
  for (std::size_t at = 0; at < numbers.size(); ++at) {
    const int n = numbers[at];
    if (n == 0) pen.foreground = pen.background = -1;
    else if (n >= 30 && n <= 37) pen.foreground = n - 30;
    else if (n == 39) pen.foreground = -1;
    else if (n >= 40 && n <= 47) pen.background = n - 40;
    else if (n == 49) pen.background = -1;
    else if (n >= 90 && n <= 97) pen.foreground = n - 90 + 8;
    else if (n >= 100 && n <= 107) pen.background = n - 100 + 8;
    else if ((n == 38 || n == 48) && at + 2 < numbers.size() && numbers[at + 1] == 5) {
      (n == 38 ? pen.foreground : pen.background) = numbers[at + 2];
      at += 2;
    }
  }
}

// One line of capture-pane -p -e: UTF-8 text with SGR sequences, each
// line going on with the colours the one before it ended in.
std::vector<TmuxCell> parse_line(const std::string& line, TmuxCell& pen) {
  std::vector<TmuxCell> cells;
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
      const std::size_t end = line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", at + 2);
      if (end == std::string::npos) break;
      if (line[end] == 'm') apply_sgr(line.substr(at + 2, end - at - 2), pen);
      at = end + 1;
      continue;
    }
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(line[at]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    TmuxCell cell = pen;
    cell.text = line.substr(at, length);
    cells.push_back(cell);
    at += length;
  }
  cells.resize(80);  // capture-pane leaves out the blank end of a line
  return cells;
}

class Tmux {
 public:
  Tmux() {
    char pattern[] = "/tmp/tm4-tmux-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    directory_ = pattern;
    socket_ = directory_ + "/socket";
    status_file_ = directory_ + "/status";
  }
  ~Tmux() {
    run("kill-server");
    ::unlink(status_file_.c_str());
    ::unlink(socket_.c_str());
    ::rmdir(directory_.c_str());
  }

  // A server with no status line, so that the window is all 80 x 25 for
  // the program. After the program the pane's shell only waits, so that the
  // screen stays as the program left it, to be read.
  bool start(const std::string& program) {
    return run("start-server \\; set -g status off \\; "
               "new-session -d -s tm4 -x 80 -y 25 \"sh -c '" + program + "; echo \\$? > " +
               status_file_ + "; exec sleep 600'\"") == 0;
  }

  void send_bytes(const std::string& bytes) {
    std::string hex;
    for (const char byte : bytes) {
      char digits[4];
      std::snprintf(digits, sizeof digits, " %02x", static_cast<unsigned char>(byte));
      hex += digits;
    }
    run("send-keys -t tm4 -H" + hex);
  }

  TmuxScreen screen() {
    TmuxScreen shown;
    std::string captured = output("capture-pane -p -e -t tm4");
    std::size_t start = 0;
    TmuxCell pen;
    while (shown.rows.size() < 25) {
      const std::size_t end = captured.find('\n', start);
      shown.rows.push_back(
          parse_line(captured.substr(start, end == std::string::npos ? end : end - start), pen));
      if (end == std::string::npos) start = captured.size();
      else start = end + 1;
    }
    const std::string cursor = output("display-message -p -t tm4 '#{cursor_x} #{cursor_y} #{cursor_flag} #{wrap_flag}'");
    int x = 0, y = 0, visible = 0, wrap = 0;
    std::sscanf(cursor.c_str(), "%d %d %d %d", &x, &y, &visible, &wrap);
    shown.cursor_column = x + 1;
    shown.cursor_row = y + 1;
    shown.cursor_visible = visible == 1;
    shown.line_wrap = wrap == 1;
    return shown;
  }

  // A value of the pane's, by a tmux format ("#{history_size}").
  std::string pane_format(const std::string& format) {
    std::string value = output("display-message -p -t tm4 '" + format + "'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // The window made a new size, as a client of that size would make it.
  void resize(int columns, int rows) {
    run("resize-window -t tm4 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  bool wait_until(const std::function<bool(const TmuxScreen&)>& condition,
                  std::chrono::milliseconds limit = 10000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (condition(screen())) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

  // The program's exit status once it has ended.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = 10000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (FILE* file = std::fopen(status_file_.c_str(), "r")) {
        int status = -1;
        const int read = std::fscanf(file, "%d", &status);
        std::fclose(file);
        if (read == 1) return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }

 private:
  std::string command(const std::string& arguments) const {
    // A server of our own, started without the caller's tmux or colour
    // settings, so that the program sees a plain 16-colour terminal.
    return "env -u TMUX -u COLORTERM TERM=xterm-256color tmux -f /dev/null -S " + socket_ + " " +
           arguments;
  }
  int run(const std::string& arguments) const {
    return std::system((command(arguments) + " >/dev/null 2>&1").c_str());
  }
  std::string output(const std::string& arguments) const {
    std::string out;
    if (FILE* pipe = ::popen((command(arguments) + " 2>/dev/null").c_str(), "r")) {
      std::array<char, 4096> buffer;
      std::size_t count = 0;
      while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), count);
      ::pclose(pipe);
    }
    return out;
  }

  std::string directory_;
  std::string socket_;
  std::string status_file_;
};

struct Tm4InTmux : ::testing::Test {
  Tmux tmux;

  void SetUp() override { ASSERT_TRUE(tmux.start(TM4_PATH)) << "tmux did not start"; }

  void expect_shown(int row, int column, const std::string& text) {
    const int last = column + glyphs(text) - 1;
    EXPECT_TRUE(tmux.wait_until([&](const TmuxScreen& shown) { return shown.text(row, column, last) == text; }))
        << "row " << row << " column " << column << " shows " << tmux.screen().text(row, column, last);
  }
  // The text at its place, in its PC colour on black.
  void expect_text(int row, int column, const std::string& text, int pc_foreground,
                   int pc_background = black) {
    expect_shown(row, column, text);
    const TmuxScreen shown = tmux.screen();
    for (int c = column; c < column + glyphs(text); ++c) {
      const TmuxCell& cell = shown.rows[row - 1][c - 1];
      if (cell.text != " ") {
        EXPECT_EQ(cell.foreground, ansi_for_pc[pc_foreground]) << "row " << row << " column " << c;
      }
      EXPECT_EQ(cell.background < 0 ? 0 : cell.background, ansi_for_pc[pc_background])
          << "row " << row << " column " << c;
    }
  }
  static int glyphs(const std::string& text) {
    int count = 0;
    for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
  }
};

// Texts a screen puts at their places, in their PC colours.
struct Placed {
  int row;
  int column;
  std::string text;
  int foreground;
  int background = black;
};

TEST_F(Tm4InTmux, AWholeSession) {
  const auto expect_all = [&](const std::vector<Placed>& texts) {
    for (const Placed& placed : texts)
      expect_text(placed.row, placed.column, placed.text, placed.foreground, placed.background);
  };
  // The title.
  expect_all({{23, 28, "Press SpaceBar to begin.", light_magenta},
              {3, 26, "Quorix Enterprises presents:", light_red},
              {7, 32, "Tallymancer 4.00", yellow},
              {5, 20, "┌" + repeated("─", 40) + "┐", light_cyan}});
  EXPECT_FALSE(tmux.screen().cursor_visible);

  // The layout and the menu bar, item 1 highlighted.
  tmux.send_bytes(" ");
  expect_all({{3, 61, " [*]      ", white},
              {1, 32, "Tallymancer 4.00", light_red},
              {5, 1, "┌" + repeated("─", 78) + "┐", blue},
              {20, 1, "└" + repeated("─", 78) + "┘", blue},
              {2, 11, " [A]lgebra", yellow, red},
              {2, 21, " [B]ases   [I]nput   [R]oots   [T]rig.   [Q]uit   ", white}});

  // An entry: the prompt, the cursor shown where the digits go, then the
  // number on the status line.
  tmux.send_bytes("i");
  expect_all({{23, 30, "New Digit:  ", light_cyan}});
  TmuxScreen shown = tmux.screen();
  EXPECT_TRUE(shown.cursor_visible);
  EXPECT_EQ(shown.cursor_row, 23);
  EXPECT_EQ(shown.cursor_column, 42);
  tmux.send_bytes("8\r");
  expect_all({{23, 30, " 8 ", light_cyan}, {2, 31, " [I]nput  ", yellow, red}});
  EXPECT_TRUE(tmux.wait_until([](const TmuxScreen& s) { return !s.cursor_visible; }));

  // Every result screen, then the quit prompt: "n" goes back.
  const struct {
    std::string key;
    std::vector<Placed> texts;
  } screens[] = {
      {"r",
       {{7, 5, " √ 8  =", white},
        {8, 10, " 2 √ 2 ", yellow},
        {9, 10, "Exact:   2.828427 ", yellow},
        {14, 10, " 8 ^ 5:   32768 ", yellow},
        {2, 41, " [R]oots  ", yellow, red}}},
      {"a",
       {{7, 5, "Algebra", white},
        {8, 10, "Absolute Value:         8 ", yellow},
        {11, 10, "Natural Logarithm:      2.079442 ", yellow},
        {12, 10, "Base of Natural Log.:   2980.958 ", yellow}}},
      {"b",
       {{7, 5, " Decimal:   8 ", white},
        {8, 10, "Hexidecimal:  8", yellow},
        {9, 10, "Octal:  10", yellow}}},
      {"t",
       {{7, 5, "Trig.", white},
        {8, 10, "Sine:        Radians:   .9893582 ", yellow},
        {10, 10, "Cosine:      Radians:  -.1455 ", yellow},
        {15, 23, "Degrees:   2.524517E-02 ", yellow}}},
      {"q", {{23, 30, " End Program (Y/N)?", light_green}}},
      {"n", {{23, 30, " 8  ", light_cyan}}},
      {"q", {{23, 30, " End Program (Y/N)?", light_green}}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE("after " + screen.key);
    tmux.send_bytes(screen.key);
    expect_all(screen.texts);
  }
  tmux.send_bytes("y");
  EXPECT_EQ(tmux.wait_exit(), 0);

  // The last screen stays; the terminal has its cursor and line wrap back.
  shown = tmux.screen();
  EXPECT_EQ(shown.text(23, 30, 48), " End Program (Y/N)?");
  EXPECT_EQ(shown.text(15, 23, 46), "Degrees:   2.524517E-02 ");
  EXPECT_TRUE(shown.cursor_visible);
  EXPECT_TRUE(shown.line_wrap);
  EXPECT_EQ(shown.cursor_row, 24);
  EXPECT_EQ(shown.cursor_column, 1);
}

// tmux moves the whole screen into the pane's history on ED 2 (and on ED 0
// from the top-left cell): after the first paint, no repaint of a whole
// session may, a resize's included.
TEST_F(Tm4InTmux, TheHistoryDoesNotGrowAfterTheFirstPaint) {
  expect_shown(23, 28, "Press SpaceBar to begin.");
  const std::string history = tmux.pane_format("#{history_size}");
  tmux.send_bytes(" ");
  expect_shown(3, 61, " [*]      ");
  tmux.send_bytes("i");
  expect_shown(23, 30, "New Digit:  ");
  tmux.send_bytes("8\r");
  expect_shown(23, 30, " 8 ");
  const struct {
    std::string key;
    int row, column;
    std::string text;
  } screens[] = {
      {"r", 14, 10, " 8 ^ 5:   32768 "},         {"a", 7, 5, "Algebra"},
      {"b", 9, 10, "Octal:  10"},                {"t", 7, 5, "Trig."},
      {"r", 9, 10, "Exact:   2.828427 "},        {"q", 23, 30, " End Program (Y/N)?"},
      {"n", 23, 30, " 8  "},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE("after " + screen.key);
    tmux.send_bytes(screen.key);
    expect_shown(screen.row, screen.column, screen.text);
  }
  // A larger window: a full repaint. (A smaller one would have tmux itself
  // push the rows below the new bottom into the history.)
  tmux.resize(100, 30);
  expect_shown(9, 10, "Exact:   2.828427 ");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(tmux.pane_format("#{history_size}"), history);
  tmux.send_bytes("qy");
  EXPECT_EQ(tmux.wait_exit(), 0);
}

// raysweep's picture in tmux: no kitty graphics query, which tmux would
// take for the pane's title; the title is still the host's name after it.
TEST(RaysweepInTmux, LeavesThePaneTitleAsItWas) {
  Tmux tmux;
  ASSERT_TRUE(tmux.start(std::string(RAYSWEEP_PATH) + " --terminal")) << "tmux did not start";
  std::this_thread::sleep_for(1s);
  tmux.send_bytes(" ");
  EXPECT_EQ(tmux.wait_exit(), 0);
  // Until a program sets one, tmux takes the host's name for the title.
  const std::string title = tmux.pane_format("#{pane_title}");
  EXPECT_EQ(title.find("Gi="), std::string::npos) << title;
  EXPECT_EQ(title, tmux.pane_format("#{host}"));
}

}  // namespace
}  // namespace tally::e2e
