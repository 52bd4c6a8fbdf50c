// tm4 on terminals unlike the usual colour xterm in UTF-8: one without
// colours (the PC's monochrome look) and one in a Latin-1 locale (the
// terminal's line-drawing set for the frames).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>

#include "tests/support/pty_terminal.h"
#include "tests/support/title_frame.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

// vt100, vt220 and xterm-mono have no colours: the menu's highlight is in
// reverse video and moves with the selection, the status line and the quit
// prompt are bold, and no cell takes a colour.
TEST(Tm4WithoutColours, TheHighlightTheStatusLineAndTheQuitPromptStandOut) {
  for (const std::string term : {"vt220", "xterm-mono", "vt100"}) {
    PtyTerminal terminal;
    const termios before = terminal.settings();
    SpawnOptions options;
    options.extra_environment = {"TERM=" + term};
    terminal.spawn(TM4_PATH, options);
    ASSERT_TRUE(terminal.wait_until([&] { return title_prompt_shown(terminal); })) << term;
    terminal.settle();
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      ")) << term;
    terminal.settle();
    EXPECT_EQ(terminal.row_text(2, 11, 70),
              " [A]lgebra [B]ases   [I]nput   [R]oots   [T]rig.   [Q]uit   ")
        << term;
    auto reversed = [&](int first, int last) {
      std::string marks;
      for (int column = first; column <= last; ++column)
        marks += terminal.cell(2, column).reverse ? 'R' : '.';
      return marks;
    };
    EXPECT_EQ(reversed(11, 30), std::string(10, 'R') + std::string(10, '.')) << term;
    EXPECT_TRUE(terminal.cell(2, 12).bold) << term;
    EXPECT_EQ(terminal.cell(2, 12).foreground, -1) << term << ": a colour was sent";
    EXPECT_EQ(terminal.cell(2, 12).background, -1) << term << ": a colour was sent";
    // 6: the highlight on [B]ases.
    terminal.type("6");
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.cell(2, 22).reverse; })) << term;
    terminal.settle();
    EXPECT_EQ(reversed(11, 30), std::string(10, '.') + std::string(10, 'R')) << term;
    auto bold_text = [&](int first, int last) {
      int shown = 0;
      for (int column = first; column <= last; ++column) {
        if (terminal.row_text(23, column, column) == " ") continue;
        ++shown;
        EXPECT_TRUE(terminal.cell(23, column).bold) << term << " row 23 column " << column;
      }
      return shown;
    };
    terminal.type("q");
    ASSERT_TRUE(terminal.wait_for_text(23, 31, "End Program (Y/N)?")) << term;
    terminal.settle();
    EXPECT_GT(bold_text(31, 48), 0) << term << ": the quit prompt";
    // N: the status line again, with the current number.
    terminal.type("n");
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(23, 31, 48) != "End Program (Y/N)?"; }));
    terminal.settle();
    EXPECT_GT(bold_text(30, 77), 0) << term << ": the status line";
    terminal.type("q");
    ASSERT_TRUE(terminal.wait_for_text(23, 31, "End Program (Y/N)?")) << term;
    terminal.type("y");
    EXPECT_EQ(terminal.wait_exit(), 0) << term;
    EXPECT_TRUE(same_settings(terminal.settings(), before)) << term;
  }
}

// A locale of ISO-8859-1 made with localedef into a directory of the test's
// own (LOCPATH), or false where localedef or its sources are missing.
bool made_latin_1_locale(const std::filesystem::path& directory) {
  const std::string command = "localedef -i en_US -f ISO-8859-1 '" +
                              (directory / "en_US.ISO-8859-1").string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // localedef warns (status 1) where it still writes the locale.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return false;
  return std::filesystem::exists(directory / "en_US.ISO-8859-1");
}

// Each test in a Latin-1 locale of its own making, gone after it; skipped
// where the locale cannot be made.
class Latin1Locale : public ::testing::Test {
 protected:
  static constexpr const char* locale = "en_US.ISO-8859-1";

  void SetUp() override {
    char directory_template[] = "/tmp/tm4-locale-XXXXXX";
    const char* made = ::mkdtemp(directory_template);
    ASSERT_NE(made, nullptr);
    directory_ = made;
    if (!made_latin_1_locale(directory_))
      GTEST_SKIP() << "localedef cannot make en_US.ISO-8859-1 here (the locales package has its "
                      "sources; scripts/setup.sh test installs it)";
  }
  void TearDown() override {
    if (!directory_.empty()) std::filesystem::remove_all(directory_);
  }
  // The environment that puts a program in the locale.
  std::vector<std::string> environment() const {
    return {"LOCPATH=" + directory_.string(), std::string("LC_ALL=") + locale,
            std::string("LANG=") + locale};
  }

 private:
  std::filesystem::path directory_;
};
using Tm4InALatin1Locale = Latin1Locale;
using KeysInALatin1Locale = Latin1Locale;

// In a Latin-1 locale the frames come in the terminal's line-drawing set,
// not as UTF-8: no byte from 0x80 to 0x9F ever goes out (0x90 starts a DCS
// that swallows text), the frames read as lines, and the set is off again
// at the end.
TEST_F(Tm4InALatin1Locale, DrawsTheFramesWithTheLineDrawingSet) {
  PtyTerminal terminal;
  const termios before = terminal.settings();
  terminal.keep_output();
  SpawnOptions options;
  options.extra_environment = environment();
  terminal.spawn(TM4_PATH, options);
  ASSERT_TRUE(terminal.wait_until([&] { return title_prompt_shown(terminal); }));
  terminal.settle();
  EXPECT_GT(whole_small_frame_width(terminal), 0) << "the title's frame drawn whole: " << terminal.row_text(5);
  terminal.type(" ");
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
  terminal.settle();
  EXPECT_EQ(terminal.row_text(5), "┌" + repeated("─", 78) + "┐");
  EXPECT_EQ(terminal.row_text(12, 1, 1), "│");
  EXPECT_EQ(terminal.row_text(20), "└" + repeated("─", 78) + "┘");
  terminal.type("q");
  ASSERT_TRUE(terminal.wait_for_text(23, 31, "End Program (Y/N)?"));
  terminal.type("y");
  EXPECT_EQ(terminal.wait_exit(), 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
  const std::string& output = terminal.output();
  std::size_t control_bytes = 0;
  for (const char byte : output)
    control_bytes += static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) <= 0x9F;
  EXPECT_EQ(control_bytes, 0u) << "bytes 0x80 to 0x9F sent";
  const std::size_t set_on = output.rfind("\x1b(0");
  ASSERT_NE(set_on, std::string::npos) << "the line-drawing set never used";
  EXPECT_NE(output.find("\x1b(B", set_on), std::string::npos) << "the set left on at the end";
}

// Keys typed in a Latin-1 locale come in the locale's own bytes, one a
// character: each is the PC key of its code page 437 character (é is 0x82),
// a C1 control and a character the code page lacks (¤) none.
TEST_F(KeysInALatin1Locale, ArriveAsTheirCp437Keys) {
  PtyTerminal terminal;
  SpawnOptions options;
  options.extra_environment = environment();
  terminal.spawn(CONSOLE_PROBE_PATH, options);
  ASSERT_TRUE(terminal.wait_for_text(25, 71, "last cells"));
  terminal.settle();
  // The probe shows the number of keys so far and the last one in hexadecimal.
  const struct {
    const char* what;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"é", "\xe9", "key 1: 82"},
      {"ü", "\xfc", "key 2: 81"},
      {"a C1 control and ¤ give nothing, then £", "\x85\xa4\xa3", "key 3: 9C"},
      {"ñ", "\xf1", "key 4: A4"},
  };
  for (const auto& key : cases) {
    terminal.type(key.bytes);
    EXPECT_TRUE(terminal.wait_for_text(10, 1, key.shown, 2000ms))
        << key.what << ": row 10 shows " << terminal.row_text(10);
  }
  terminal.type("q");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// The line editor shows a character typed in a Latin-1 locale before
// Enter, in the locale's own byte (é is 0xE9 both ways).
TEST_F(Tm4InALatin1Locale, ShowsATypedAccentedLetterInTheEntry) {
  PtyTerminal terminal;
  terminal.keep_output();
  SpawnOptions options;
  options.extra_environment = environment();
  terminal.spawn(TM4_PATH, options);
  ASSERT_TRUE(terminal.wait_until([&] { return title_prompt_shown(terminal); }));
  terminal.type(" ");
  ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      "));
  terminal.type("i");
  ASSERT_TRUE(terminal.wait_for_text(23, 30, "New Digit:"));
  terminal.settle();
  const std::size_t before_typing = terminal.output().size();
  terminal.type("7\xe9");
  EXPECT_TRUE(terminal.wait_until(
      [&] { return terminal.output().find('\xe9', before_typing) != std::string::npos; }, 2000ms))
      << "é never echoed";
  EXPECT_EQ(terminal.row_text(23, 30, 42), "New Digit:  7") << "the 7 before it";
  terminal.type("\x03");
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(24, 1, 31) == "Hit any key to return to system";
  })) << terminal.row_text(24);
  // The break's key wait drops what was typed before it.
  terminal.pump(400ms);
  terminal.type(" ");
  EXPECT_EQ(terminal.wait_exit(), 130);
}

}  // namespace
}  // namespace tally::e2e
