// tm4 end to end on a pseudo-terminal with a real terminal emulator, and
// with piped input and no terminal at all.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "console/pc_colours.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/title_frame.h"
#include "tests/support/tool_session.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

struct Tm4 : ::testing::Test {
  PtyTerminal terminal;
  termios before{};

  void start() {
    before = terminal.settings();
    terminal.spawn(TM4_PATH);
    ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."))
        << terminal.row_text(23);
    terminal.settle();
  }
  void start_menu() {
    start();
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
    terminal.settle();
  }
  // Types the keys and waits until the screen has taken them.
  void keys(const std::string& bytes) {
    terminal.type(bytes);
    terminal.settle(200ms);
  }
  void expect_text(int row, int column, const std::string& text, int pc_colour) {
    std::size_t glyphs = 0;
    for (const char byte : text) glyphs += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    const int last = column + static_cast<int>(glyphs) - 1;
    // The program may still be drawing on a busy machine: give it time.
    terminal.wait_until([&] { return terminal.row_text(row, column, last) == text; });
    EXPECT_EQ(terminal.row_text(row, column, last), text) << "row " << row << " column " << column;
    for (int c = column; c <= last; ++c) {
      // A blank's foreground shows nowhere (the presenter need not send it).
      if (terminal.row_text(row, c, c) != " ") {
        EXPECT_EQ(terminal.cell(row, c).foreground, ansi_for_pc[pc_colour])
            << "row " << row << " column " << c << " of " << text;
      }
      EXPECT_EQ(terminal.cell(row, c).background, black) << "row " << row << " column " << c;
    }
  }
};

TEST_F(Tm4, TitleShowsEveryTextAtItsPlaceInItsColour) {
  start();
  expect_text(3, 26, "Quorix Enterprises presents:", 12);
  expect_text(7, 32, "Tallymancer 4.00", 14);
  expect_text(12, 35, "Written By:", 10);
  expect_text(13, 37, "Quorix", 15);
  expect_text(15, 33, "Distributed By:", 10);
  expect_text(16, 36, "Vantrelle", 15);
  expect_text(17, 31, "Quorix Enterprises", 15);
  expect_text(22, 27, repeated("═", 26), 14);
  expect_text(23, 28, "Press SpaceBar to begin.", 13);
  for (const int row : {19, 20, 21}) EXPECT_EQ(terminal.row_text(row), std::string(80, ' '));
  EXPECT_FALSE(terminal.cursor_visible());
}

TEST_F(Tm4, TitleShowsTheLastSmallFrame) {
  start();
  expect_text(5, 20, "┌" + repeated("─", 40) + "┐", 11);
  for (const int row : {6, 8}) {
    expect_text(row, 20, "│", 11);
    EXPECT_EQ(terminal.row_text(row, 21, 60), std::string(40, ' '));
    expect_text(row, 61, "│", 11);
  }
  expect_text(7, 20, "│", 11);
  expect_text(7, 61, "│", 11);
  expect_text(9, 20, "└" + repeated("─", 40) + "┘", 11);
  EXPECT_EQ(terminal.row_text(5, 1, 19), std::string(19, ' '));
  EXPECT_EQ(terminal.row_text(5, 62, 80), std::string(19, ' '));
}

// On a terminal the small frame's animation is seen: every frame reaches the
// terminal whole before the next one (whatever the reads between them),
// before the prompt, and the title ends as it always has.
TEST_F(Tm4, TitleAnimationReachesTheTerminalFrameByFrame) {
  std::vector<int> widths;
  bool prompt_shown = false;
  terminal.observe_each_byte([&] {
    if (prompt_shown) return;
    if (title_prompt_shown(terminal)) {
      prompt_shown = true;
      return;
    }
    const int width = whole_small_frame_width(terminal);
    if (width >= 0 && (widths.empty() || widths.back() != width)) widths.push_back(width);
  });
  terminal.spawn(TM4_PATH);
  ASSERT_TRUE(terminal.wait_until([&] { return prompt_shown; }, 15s));
  terminal.observe_each_byte({});
  terminal.settle();
  EXPECT_GE(widths.size(), 10u) << "different frame widths seen before the prompt";
  for (std::size_t i = 1; i < widths.size(); ++i)
    EXPECT_GT(widths[i], widths[i - 1]) << "frames in growing order";
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.back(), 40);
  // The title's final screen, unchanged.
  expect_text(3, 26, "Quorix Enterprises presents:", 12);
  expect_text(5, 20, "┌" + repeated("─", 40) + "┐", 11);
  expect_text(7, 32, "Tallymancer 4.00", 14);
  expect_text(9, 20, "└" + repeated("─", 40) + "┘", 11);
  expect_text(23, 28, "Press SpaceBar to begin.", 13);
  EXPECT_FALSE(terminal.cursor_visible());
}

// A space typed while the small frame grows waits in the queue, and passes
// the title once its last text is drawn.
TEST_F(Tm4, ASpaceTypedDuringTheAnimationPassesTheTitleOnceItIsDrawn) {
  bool typed = false;
  bool prompt_shown = false;
  bool layout_before_prompt = false;
  terminal.observe_each_byte([&] {
    if (!typed && whole_small_frame_width(terminal) >= 0) {
      terminal.type(" ");
      typed = true;
    }
    if (title_prompt_shown(terminal)) prompt_shown = true;
    if (terminal.row_text(1, 32, 47) == "Tallymancer 4.00" && !prompt_shown)
      layout_before_prompt = true;
  });
  terminal.spawn(TM4_PATH);
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      ", 15s));
  terminal.observe_each_byte({});
  EXPECT_TRUE(typed);
  EXPECT_TRUE(prompt_shown) << "the title's last text was drawn first";
  EXPECT_FALSE(layout_before_prompt);
}

TEST_F(Tm4, KeysOtherThanSpaceChangeNothingOnTheTitle) {
  start();
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(terminal.row_text(row));
  keys("xq\r\x1b[A\x03" "5");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(terminal.row_text(row), rows[row - 1]) << row;
  keys(" ");
  EXPECT_EQ(terminal.row_text(1, 32, 47), "Tallymancer 4.00");
}

TEST_F(Tm4, SpaceLeadsToTheFramedLayout) {
  start_menu();
  expect_text(1, 32, "Tallymancer 4.00", 12);
  EXPECT_EQ(terminal.row_text(1, 1, 31), std::string(31, ' '));
  expect_text(5, 1, "┌" + repeated("─", 78) + "┐", 1);
  for (int row = 6; row <= 19; ++row) {
    expect_text(row, 1, "│", 1);
    EXPECT_EQ(terminal.row_text(row, 2, 79), std::string(78, ' ')) << row;
    expect_text(row, 80, "│", 1);
  }
  expect_text(20, 1, "└" + repeated("─", 78) + "┘", 1);
  for (const int row : {21, 22, 23, 24, 25}) EXPECT_EQ(terminal.row_text(row), std::string(80, ' '));
  // The menu bar: item 1 yellow on red, the rest white on black.
  EXPECT_EQ(terminal.row_text(2, 11, 70),
            " [A]lgebra [B]ases   [I]nput   [R]oots   [T]rig.   [Q]uit   ");
  EXPECT_EQ(terminal.row_text(3, 11, 70), repeated(" [*]      ", 6));
  // (Columns 11 and 21 are blanks, which show only their background.)
  EXPECT_EQ(terminal.cell(2, 11).background, ansi_for_pc[4]);
  EXPECT_EQ(terminal.cell(2, 12).foreground, ansi_for_pc[14]);
  EXPECT_EQ(terminal.cell(2, 12).background, ansi_for_pc[4]);
  EXPECT_EQ(terminal.cell(2, 21).background, black);
  EXPECT_EQ(terminal.cell(2, 22).foreground, ansi_for_pc[15]);
  EXPECT_EQ(terminal.cell(2, 22).background, black);
}

TEST_F(Tm4, QuitLeavesTheLastScreenAndGivesTheTerminalBack) {
  start_menu();
  const auto idle_bytes = terminal.bytes_received();
  terminal.pump(300ms);
  EXPECT_EQ(terminal.bytes_received(), idle_bytes) << "the idle menu loop sends nothing";
  keys("q");
  expect_text(23, 30, " End Program (Y/N)?", 10);
  keys("y");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_EQ(terminal.row_text(23, 30, 48), " End Program (Y/N)?");
  EXPECT_EQ(terminal.row_text(1, 32, 47), "Tallymancer 4.00");
  EXPECT_EQ(terminal.cursor_row(), 24);
  EXPECT_EQ(terminal.cursor_column(), 1);
  EXPECT_TRUE(terminal.cursor_visible());
}

TEST_F(Tm4, SigtermGivesTheTerminalBack) {
  start_menu();
  ::kill(terminal.child_pid(), SIGTERM);
  EXPECT_EQ(terminal.wait_exit(), 128 + SIGTERM);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_TRUE(terminal.cursor_visible());
}

TEST_F(Tm4, AWholeSession) {
  start_menu();
  keys("i");
  expect_text(23, 30, "New Digit:  ", 11);
  EXPECT_TRUE(terminal.cursor_visible()) << "the cursor shows while the entry waits";
  EXPECT_EQ(terminal.cursor_row(), 23);
  EXPECT_EQ(terminal.cursor_column(), 42);
  keys("8\r");
  expect_text(23, 30, " 8 ", 11);
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cell(2, 31).background, ansi_for_pc[4]) << "Input stays highlighted";

  keys("r");
  EXPECT_EQ(terminal.cell(2, 41).background, ansi_for_pc[4]) << "Roots highlighted";
  expect_text(7, 5, " √ 8  =", 15);
  expect_text(8, 10, " 2 √ 2 ", 14);
  expect_text(9, 10, "Exact:   2.828427 ", 14);
  expect_text(10, 5, " 8 ^1:   8 ", 15);
  expect_text(11, 10, " 8 ^ 2:   64 ", 14);
  expect_text(12, 10, " 8 ^ 3:   512 ", 14);
  expect_text(13, 10, " 8 ^ 4:   4096 ", 14);
  expect_text(14, 10, " 8 ^ 5:   32768 ", 14);

  keys("a");
  expect_text(7, 5, "Algebra", 15);
  expect_text(8, 10, "Absolute Value:         8 ", 14);
  expect_text(9, 10, "Rounded:                8 ", 14);
  expect_text(10, 10, "Fractions Dropped:      8 ", 14);
  expect_text(11, 10, "Natural Logarithm:      2.079442 ", 14);
  expect_text(12, 10, "Base of Natural Log.:   2980.958 ", 14);
  EXPECT_EQ(terminal.row_text(13, 5, 74), std::string(70, ' ')) << "the old rows are cleared";

  keys("b");
  expect_text(7, 5, " Decimal:   8 ", 15);
  expect_text(8, 10, "Hexidecimal:  8", 14);
  expect_text(9, 10, "Octal:  10", 14);

  keys("t");
  expect_text(7, 5, "Trig.", 15);
  expect_text(8, 10, "Sine:        Radians:   .9893582 ", 14);
  expect_text(9, 23, "Degrees:   1.726756E-02 ", 14);
  expect_text(10, 10, "Cosine:      Radians:  -.1455 ", 14);
  expect_text(11, 23, "Degrees:  -2.539455E-03 ", 14);
  expect_text(12, 10, "Tangent:     Radians:  -6.799711 ", 14);
  expect_text(13, 23, "Degrees:  -.1186774 ", 14);
  expect_text(14, 10, "Arctangent:  Radians:   1.446441 ", 14);
  expect_text(15, 23, "Degrees:   2.524517E-02 ", 14);

  keys("q");
  expect_text(23, 30, " End Program (Y/N)?", 10);
  const int bells = terminal.bells();
  keys("x");
  terminal.pump(300ms);
  EXPECT_EQ(terminal.row_text(23, 30, 48), " End Program (Y/N)?") << "a wrong key keeps the prompt";
  EXPECT_GE(terminal.bells(), bells) << "the tone (or, with no audio, the bell)";
  keys("n");
  expect_text(23, 30, " 8 ", 11);
  EXPECT_EQ(terminal.row_text(23, 33, 77), std::string(45, ' '));
  EXPECT_EQ(terminal.cell(2, 61).background, ansi_for_pc[4]) << "Quit stays highlighted";
  keys("q");
  keys("y");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_EQ(terminal.row_text(23, 30, 48), " End Program (Y/N)?");
  expect_text(15, 23, "Degrees:   2.524517E-02 ", 14);
  EXPECT_EQ(terminal.cursor_row(), 24);
  EXPECT_EQ(terminal.cursor_column(), 1);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

TEST_F(Tm4, AnEntryBeyondTheSingleRangeStopsWithOverflow) {
  start_menu();
  keys("i1E39\r");
  // The entry on row 23, its line end to row 24, the error line on row 25;
  // each following line end moves the screen up.
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(25, 1, 31) == "Hit any key to return to system";
  })) << terminal.row_text(25);
  EXPECT_EQ(terminal.row_text(23, 1, 39), "Overflow in module TM4      at address ");
  EXPECT_EQ(terminal.row_text(23, 49, 80), std::string(32, ' '));
  EXPECT_EQ(terminal.row_text(24), std::string(80, ' '));
  EXPECT_EQ(terminal.row_text(21, 30, 46), "New Digit:  1E39 ");
  EXPECT_FALSE(terminal.wait_exit(300ms).has_value()) << "it waits for a key";
  terminal.type("k");
  EXPECT_EQ(terminal.wait_exit(), 6);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  EXPECT_EQ(terminal.row_text(24, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(terminal.cursor_row(), 25);
  EXPECT_EQ(terminal.cursor_column(), 1);
}

TEST_F(Tm4, CtrlCDuringTheEntryIsABreak) {
  start_menu();
  keys("i123");
  keys("\x1b[D\x1b[D");  // the cursor back onto the 2: the break still follows the text
  keys("\x03");
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(24, 1, 31) == "Hit any key to return to system";
  })) << terminal.row_text(24);
  EXPECT_EQ(terminal.row_text(23, 30, 51), "New Digit:  123*Break*");
  terminal.pump(400ms);
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(), 130);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

TEST_F(Tm4, ACommaOutsideQuotesAsksAgain) {
  start_menu();
  keys("i3,5\r");
  // Entry row 23, line end to 24, line end to 25 with the message, the next
  // line end moves the screen up: message on 24, new prompt on row 25.
  ASSERT_TRUE(terminal.wait_for_text(24, 1, "Redo from start")) << terminal.row_text(24);
  EXPECT_EQ(terminal.row_text(22, 30, 45), "New Digit:  3,5 ");
  EXPECT_EQ(terminal.row_text(25, 1, 12), "New Digit:  ");
  keys("7\r");
  // Two line ends on row 25 moved everything up by two; the status line is
  // rewritten on row 23.
  EXPECT_EQ(terminal.row_text(23, 30, 33), " 7  ");
  // The frame moved up with it: its top from row 5 to row 3 (under the
  // redrawn menu bar), its bottom from row 20 to row 18.
  EXPECT_EQ(terminal.row_text(3, 1, 1), "┌");
  EXPECT_EQ(terminal.row_text(18, 1, 2), "└─");
  EXPECT_EQ(terminal.row_text(3, 11, 20), " [*]      ") << "the bar is redrawn in place";
  keys("qy");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// The quit prompt's tone for a wrong key, captured with SDL's file-writing
// audio driver: a square wave of 100 Hz for two clock ticks (2 / 18.2 s).
TEST(Tm4Tone, AWrongKeyAtTheQuitPromptSoundsA100HertzTone) {
  const std::string wave_file =
      "/tmp/tm4-tone-" + std::to_string(::getpid()) + ".raw";
  ::unlink(wave_file.c_str());
  PtyTerminal terminal;
  SpawnOptions options;
  options.extra_environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + wave_file};
  terminal.spawn(TM4_PATH, options);
  ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin."));
  terminal.type(" ");
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
  terminal.type("q");
  ASSERT_TRUE(terminal.wait_for_text(23, 30, " End Program (Y/N)?"));
  terminal.type("x");
  terminal.pump(600ms);  // the tone is written out in real time
  terminal.type("y");
  ASSERT_EQ(terminal.wait_exit(), 0);

  FILE* file = std::fopen(wave_file.c_str(), "rb");
  ASSERT_NE(file, nullptr) << "no audio was written";
  std::vector<std::int16_t> samples(1 << 20);
  samples.resize(std::fread(samples.data(), sizeof(std::int16_t), samples.size(), file));
  std::fclose(file);
  ::unlink(wave_file.c_str());
  // The sounding part: from the first to the last sample that is not silence.
  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  std::size_t last = samples.size();
  while (last > first && samples[last - 1] == 0) --last;
  ASSERT_LT(first, last) << "only silence";
  const double seconds = static_cast<double>(last - first) / 44100.0;
  EXPECT_NEAR(seconds, 2 / 18.2, 0.005);
  int sign_changes = 0;
  for (std::size_t i = first + 1; i < last; ++i)
    sign_changes += (samples[i] > 0) != (samples[i - 1] > 0);
  // Two sign changes per period; the change back to silence after the last
  // half period is not inside the sounding part.
  EXPECT_NEAR((sign_changes + 1) / (2.0 * seconds), 100.0, 3.0);
}

TEST(Tm4WithoutATerminal, PipedTitleKeysEndInOrderAfterTheLayout) {
  const HeadlessRun run = run_headless(TM4_PATH, "x ");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_output, "");
}

TEST(Tm4WithoutATerminal, PipedSessions) {
  const struct {
    const char* keys;
    int status;
    const char* output_start;  // the start of standard output
  } cases[] = {
      {" i8\rrabtqxnqy", 0, ""},
      {" i8\rrabt", 0, ""},  // the end of input ends the menu loop in order
      {" i1e39\r", 6, "\r\nOverflow in module TM4      at address "},
      {" i12\x03", 130, "*Break*"},
      {" i12", 62, "\r\nInput past end of file in module TM4      at address "},
      // A line feed at the quit prompt sounds the tone; the end of input then
      // ends the program in order.
      {" i3,5\r7\rq\n", 0, ""},
      {" i2000000000\rr", 6, "\r\nOverflow in module TM4      at address "},
      {" i3e9\rt", 5, "\r\nIllegal function call in module TM4      at address "},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = run_headless(TM4_PATH, c.keys);
    EXPECT_EQ(run.exit_status, c.status) << c.keys;
    EXPECT_EQ(run.standard_output.substr(0, std::string(c.output_start).size()), c.output_start)
        << c.keys;
    if (c.status == 0) {
      EXPECT_EQ(run.standard_output, "") << c.keys;
    }
  }
}

}  // namespace
}  // namespace tally::e2e
