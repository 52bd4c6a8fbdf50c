// The one reader of the terminal's bytes against hostile and unlucky input:
// answers are taken only while a query waits for them and only when well
// formed, a cut-off string never holds the keyboard, an answer too long is
// dropped whole, and the space bar typed after any of it is seen. Every
// case is fed in every split into two reads and one byte a read.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "vt/terminal_input.h"

namespace tally {
namespace {

using Keys = std::vector<Text>;

Text escape_key() { return char_text(code_escape); }
Text alt(int scan_code) { return extended_key(scan_code); }

// The PC's Alt codes of the keys that send a string's start (ESC P, ESC X).
constexpr int alt_p = 25;
constexpr int alt_x = 45;

// No query asked; a query's answers expected; or the window over with the
// answers still due (no DA1 answer yet).
enum class Window { closed, open, late };

void open_window(TerminalInput& input, Window window) {
  if (window == Window::closed) return;
  input.expect_answers();
  if (window == Window::late) input.stop_expecting_answers();
}

// What the input makes of the reads; silence between the reads in
// `before` and those in `after` (a pause in the typing), and at the end.
struct Feeding {
  Window window = Window::closed;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

Keys keys_of(const Feeding& feeding, TerminalAnswers* answers = nullptr) {
  TerminalInput input;
  open_window(input, feeding.window);
  std::deque<Text> keys;
  for (const std::string& read : feeding.before) input.feed(read, keys);
  input.settle(keys);
  for (const std::string& read : feeding.after) input.feed(read, keys);
  input.settle(keys);
  if (answers != nullptr) *answers = input.answers();
  return Keys(keys.begin(), keys.end());
}

// Every way of cutting the bytes before the silence into reads that the
// test can afford: each split into two, and one byte a read.
std::vector<std::vector<std::string>> splits_of(const std::string& bytes) {
  std::vector<std::vector<std::string>> splits = {{bytes}};
  if (bytes.size() > 4096) {
    // Long input: a few splits, around the places where a read may end.
    for (const std::size_t at : {std::size_t{1}, std::size_t{2}, bytes.size() / 2, bytes.size() - 2,
                                 bytes.size() - 1})
      splits.push_back({bytes.substr(0, at), bytes.substr(at)});
    return splits;
  }
  for (std::size_t at = 1; at < bytes.size(); ++at)
    splits.push_back({bytes.substr(0, at), bytes.substr(at)});
  std::vector<std::string> single_bytes;
  for (const char byte : bytes) single_bytes.emplace_back(1, byte);
  splits.push_back(single_bytes);
  return splits;
}

struct Case {
  const char* what;
  Window window;
  std::string typed;        // then a silence
  std::string typed_later;  // then a silence
  Keys keys;
};

void expect_in_every_split(const Case& c) {
  for (const auto& split : splits_of(c.typed)) {
    const Keys keys = keys_of({c.window, split, {c.typed_later}});
    EXPECT_EQ(keys, c.keys) << c.what << " (in " << split.size() << " reads)";
    if (keys != c.keys) return;
  }
}

TEST(TerminalInput, StringStartsOutsideAnAnswerWindowAreKeys) {
  const Case cases[] = {
      {"Alt+Shift+P, then the space bar", Window::closed, "\x1bP ", "", {alt(alt_p), " "}},
      {"Alt+_ , then the space bar", Window::closed, "\x1b_ ", "", {escape_key(), "_", " "}},
      {"Alt+], then the space bar", Window::closed, "\x1b] ", "", {escape_key(), "]", " "}},
      {"Alt+Shift+X, then the space bar", Window::closed, "\x1bX ", "", {alt(alt_x), " "}},
      {"Alt+^, then the space bar", Window::closed, "\x1b^ ", "", {escape_key(), "^", " "}},
      {"Alt+Shift+P alone", Window::closed, "\x1bP", " ", {alt(alt_p), " "}},
      {"a whole kitty answer after the window", Window::closed, "\x1b_Gi=31;OK\x1b\\", " ",
       {escape_key(), "_", "G", "i", "=", "3", "1", ";", "O", "K", escape_key(), "\\", " "}},
  };
  for (const Case& c : cases) expect_in_every_split(c);
}

TEST(TerminalInput, ACutOffStringIsReleasedBySilence) {
  const Case cases[] = {
      {"a cut-off kitty answer, then the space bar", Window::open, "\x1b_Gi=31;O", " ", {" "}},
      {"a cut-off DCS, then the space bar", Window::open, "\x1bP1$r", " ", {" "}},
      {"ESC P with nothing after it is Alt+Shift+P", Window::open, "\x1bP", " ", {alt(alt_p), " "}},
      {"a string cut off by a key's sequence", Window::open, "\x1b_Gi\x1b[A", " ",
       {extended_key(scan_up), " "}},
      {"a string cut off by Escape", Window::open, "\x1b_Gi\x1b", " ", {escape_key(), " "}},
  };
  for (const Case& c : cases) expect_in_every_split(c);
}

TEST(TerminalInput, AnAnswerLongerThanItsBoundIsDroppedWhole) {
  const std::string spaces(200 * 1024, ' ');
  const std::string digits(100'000, '7');
  const Case cases[] = {
      {"a 200 KB DCS with spaces inside", Window::open, "\x1bP" + spaces + "\x1b\\ ", "", {" "}},
      {"a 10 KB APC", Window::open, "\x1b_G" + std::string(10 * 1024, 'A') + "\x1b\\ ", "", {" "}},
      {"ESC [ ? and 100,000 digits in the window", Window::open, "\x1b[?" + digits + "c ", "",
       {" "}},
      {"ESC [ ? and 100,000 digits after it", Window::closed, "\x1b[?" + digits + "c ", "", {" "}},
      {"an OSC ended by BEL", Window::open, "\x1b]11;" + spaces + "\a ", "", {" "}},
  };
  for (const Case& c : cases) expect_in_every_split(c);
}

TEST(TerminalInput, TheSpaceBarIsSeenWithinABoundedNumberOfBytes) {
  // Input that never ends what it began, then space after space without a
  // pause: one of them is a key within the bound of what may be skipped.
  const std::size_t bound = InputParser::longest_skipped_string + InputParser::longest_answer + 64;
  const struct {
    const char* what;
    Window window;
    std::string start;
  } cases[] = {
      {"a DCS that never ends", Window::open, "\x1bP"},
      {"an APC that never ends", Window::open, "\x1b_G"},
      {"a CSI of intermediates", Window::closed, "\x1b["},
      {"an overlong CSI", Window::closed, "\x1b[" + std::string(40, '1')},
      {"an overlong answer CSI", Window::open, "\x1b[?" + std::string(600, '1')},
      {"a mouse report", Window::closed, "\x1b[M"},
  };
  for (const auto& c : cases) {
    TerminalInput input;
    open_window(input, c.window);
    std::deque<Text> keys;
    input.feed(c.start, keys);
    std::size_t fed = 0;
    const std::string chunk(4096, ' ');
    while (keys.empty() && fed < bound) {
      input.feed(chunk, keys);
      fed += chunk.size();
    }
    ASSERT_FALSE(keys.empty()) << c.what << ": no key after " << fed << " spaces";
    EXPECT_EQ(keys.back(), " ") << c.what;
  }
}

TEST(TerminalInput, TheWindowClosesWithTheDeviceAttributes) {
  TerminalAnswers answers;
  const Keys keys = keys_of({Window::open, {"\x1b[?62;4c\x1bP "}, {}}, &answers);
  EXPECT_EQ(keys, (Keys{alt(alt_p), " "})) << "after DA1 nothing more is due";
  EXPECT_TRUE(answers.device_attributes_seen);
  EXPECT_EQ(answers.device_attributes, (std::vector<int>{62, 4}));
}

// A far link: the answers come after their window. While they are still
// due (until the DA1 answer that closes the batch), one that comes whole is
// dropped, never keys, and never taken either; a key's string start alone
// is still the key, settled by silence; after the DA1 answer strings are
// keys again.
TEST(TerminalInput, AnswersStillDueAfterTheWindowAreDroppedNeverKeys) {
  const Case cases[] = {
      {"a late DECRQSS answer, then the space bar", Window::late, "\x1bP1$r2 q\x1b\\ ", "",
       {" "}},
      {"a late DECRQSS refusal", Window::late, "\x1bP0$r\x1b\\ ", "", {" "}},
      {"a late kitty answer", Window::late, "\x1b_Gi=31;OK\x1b\\ ", "", {" "}},
      {"a late pixel-size report", Window::late, "\x1b[4;480;640t ", "", {" "}},
      {"keys around a late answer", Window::late, "a\x1bP1$r2 q\x1b\\b", "", {"a", "b"}},
      {"the late DA1 answer, then Alt+Shift+P: a key again", Window::late,
       "\x1b[?62;22c\x1bP ", "", {alt(alt_p), " "}},
      {"Alt+Shift+P alone while answers are due", Window::late, "\x1bP", " ", {alt(alt_p), " "}},
      {"an arrow while answers are due", Window::late, "\x1b[A", "", {extended_key(scan_up)}},
  };
  for (const Case& c : cases) expect_in_every_split(c);

  TerminalAnswers answers;
  keys_of({Window::late, {"\x1bP1$r2 q\x1b\\\x1b[?62;22c"}, {}}, &answers);
  EXPECT_TRUE(answers.device_control_strings.empty()) << "a late answer is not taken";
  EXPECT_TRUE(answers.device_attributes_seen) << "but its batch is known to be over";
}

// The window's time limit, and how long answers are due after it, as the
// query set them: checked whenever bytes are read.
TEST(TerminalInput, TheWindowEndsAtItsTimeLimit) {
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  const auto past = now - std::chrono::milliseconds(1);
  const auto later = now + std::chrono::hours(1);
  const struct {
    const char* what;
    Clock::time_point window_ends, due_ends;
    Keys keys;
    std::size_t taken;  // DCS payloads taken
    bool due;           // still due after the read
  } cases[] = {
      {"in the window", later, later, {" "}, 1, true},
      {"after the window, still due", past, later, {" "}, 0, true},
      {"no longer due", past, past, {alt(alt_p), "1", "$", "r", "2", " ", "q", escape_key(), "\\", " "},
       0, false},
  };
  for (const auto& c : cases) {
    TerminalInput input;
    input.expect_answers(c.window_ends, c.due_ends);
    std::deque<Text> keys;
    input.feed("\x1bP1$r2 q\x1b\\ ", keys);
    input.settle(keys);
    EXPECT_EQ(Keys(keys.begin(), keys.end()), c.keys) << c.what;
    EXPECT_EQ(input.answers().device_control_strings.size(), c.taken) << c.what;
    EXPECT_EQ(input.answers_due(), c.due) << c.what;
    EXPECT_FALSE(input.answers_expected() && c.window_ends == past) << c.what;
  }
}

TEST(TerminalInput, OnlyWellFormedAnswersAreTaken) {
  const Case cases[] = {
      // Keys have no private marker or "t": a key is never taken as one.
      {"an arrow with modifiers", Window::open, "\x1b[1;5A", "", {extended_key(scan_ctrl_up)}},
      {"F3 in its CSI form", Window::open, "\x1b[R", "", {extended_key(scan_f3)}},
      {"a key between two answers", Window::open, "\x1b[4;480;640t" "q" "\x1b[?2;0;9;9S", "",
       {"q"}},
  };
  for (const Case& c : cases) expect_in_every_split(c);
}

}  // namespace
}  // namespace tally
