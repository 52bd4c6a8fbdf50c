// The special keys learnt from real terminfo entries: whatever an entry
// says a key sends is read back as that key, over the key table. The
// entries are this machine's (ncurses-base, and ncurses-term for st, rxvt,
// putty and konsole: scripts/setup.sh).
#include "terminal/terminfo_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "vt/terminal_input.h"

namespace tally {
namespace {

using Keys = std::vector<Text>;

Keys read_back(TerminalInput& input, const std::string& bytes) {
  std::deque<Text> keys;
  input.feed(bytes, keys);
  input.settle(keys);
  return Keys(keys.begin(), keys.end());
}

// Each capability with the PC key it names.
struct NamedKey {
  const char* capability;
  std::string TerminfoKeys::* field;  // or nothing for a function key
  int function;                       // F1 is 1; 0 for the others
  int scan_code;
};

const NamedKey named_keys[] = {
    {"kich1", &TerminfoKeys::insert, 0, scan_insert},
    {"kdch1", &TerminfoKeys::delete_key, 0, scan_delete},
    {"khome", &TerminfoKeys::home, 0, scan_home},
    {"kend", &TerminfoKeys::end, 0, scan_end},
    {"kpp", &TerminfoKeys::page_up, 0, scan_page_up},
    {"knp", &TerminfoKeys::page_down, 0, scan_page_down},
    {"kcuu1", &TerminfoKeys::up, 0, scan_up},
    {"kcud1", &TerminfoKeys::down, 0, scan_down},
    {"kcub1", &TerminfoKeys::left, 0, scan_left},
    {"kcuf1", &TerminfoKeys::right, 0, scan_right},
    {"kf1", nullptr, 1, scan_f1},   {"kf2", nullptr, 2, scan_f2},   {"kf3", nullptr, 3, scan_f3},
    {"kf4", nullptr, 4, scan_f4},   {"kf5", nullptr, 5, scan_f5},   {"kf6", nullptr, 6, scan_f6},
    {"kf7", nullptr, 7, scan_f7},   {"kf8", nullptr, 8, scan_f8},   {"kf9", nullptr, 9, scan_f9},
    {"kf10", nullptr, 10, scan_f10}, {"kf11", nullptr, 11, scan_f11}, {"kf12", nullptr, 12, scan_f12},
};

const std::string& sequence_of(const TerminfoKeys& keys, const NamedKey& key) {
  return key.field != nullptr ? keys.*key.field : keys.function[static_cast<std::size_t>(key.function - 1)];
}

// Every key string of every entry decodes to the key the entry names it,
// and each entry gives at least the keys listed (so that a lost capability
// shows). vt100's kf5 to kf10 are its keypad's 4 to 9 in application mode,
// which stay what they are labelled (below).
TEST(TerminfoKeys, EveryEntrysKeyStringsDecodeToTheirKeys) {
  const struct {
    const char* type;
    int at_least;  // keys of the 22 the entry gives
  } entries[] = {
      {"ansi", 6},   {"linux", 20},        {"rxvt", 21},         {"rxvt-unicode", 22},
      {"st", 21},    {"st-256color", 21},  {"xterm", 21},        {"xterm-256color", 21},
      {"screen", 22}, {"tmux-256color", 20}, {"vt220", 16},     {"putty", 22},
      {"konsole", 21}, {"vt100", 8},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.type);
    const TerminalCapabilities capabilities = read_terminal_capabilities(entry.type);
    ASSERT_TRUE(capabilities.entry_found) << "no terminfo entry (ncurses-term, scripts/setup.sh)";
    TerminalInput input;
    input.learn_keys(learnt_keys(capabilities.keys));
    int given = 0;
    for (const NamedKey& key : named_keys) {
      const std::string& sequence = sequence_of(capabilities.keys, key);
      if (sequence.empty() || (std::string(entry.type) == "vt100" && key.function >= 5)) continue;
      ++given;
      EXPECT_EQ(read_back(input, sequence), Keys{extended_key(key.scan_code)}) << key.capability;
    }
    EXPECT_GE(given, entry.at_least);
  }
}

TEST(TerminfoKeys, TheKeypadStaysWhatItIsLabelled) {
  TerminalInput input;
  input.learn_keys(learnt_keys(read_terminal_capabilities("vt100").keys));
  EXPECT_EQ(read_back(input, "\x1bOt\x1bOv"), (Keys{"4", "6"}));
}

// TERM=ansi's Insert is ESC [ L, which the table reads as st's Ctrl+Insert:
// the entry wins, and the table's other forms still work beside it.
TEST(TerminfoKeys, AnsisInsertIsInsert) {
  TerminalInput table_only;
  EXPECT_NE(read_back(table_only, "\x1b[L"), Keys{extended_key(scan_insert)});
  TerminalInput input;
  input.learn_keys(learnt_keys(read_terminal_capabilities("ansi").keys));
  EXPECT_EQ(read_back(input, "\x1b[L"), Keys{extended_key(scan_insert)});
  EXPECT_EQ(read_back(input, "\x1b[2~"), Keys{extended_key(scan_insert)}) << "the VT220 form";
  EXPECT_EQ(read_back(input, "\x1b[1;5D"), Keys{extended_key(scan_ctrl_left)}) << "with a modifier";
}

}  // namespace
}  // namespace tally
