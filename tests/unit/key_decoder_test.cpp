#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "vt/terminal_input.h"
#include "console/pc_keys.h"

namespace tally {
namespace {

using Keys = std::vector<Text>;

// The key text of a key without a character code: code 0, then the PC scan code.
Text scan(ScanCode code) { return extended_key(code); }
Text ch(int code) { return Text(1, static_cast<char>(code)); }

// What the decoder makes of bytes read in the given pieces, with a silence
// (settle) at the end.
Keys decode_pieces(const std::vector<std::string>& pieces) {
  TerminalInput decoder;
  std::deque<Text> keys;
  for (const std::string& piece : pieces) decoder.feed(piece, keys);
  decoder.settle(keys);
  return Keys(keys.begin(), keys.end());
}

Keys decode(const std::string& bytes) { return decode_pieces({bytes}); }

struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

// Byte strings with NULs or hex escapes followed by hex digits need care:
// build them from pieces.
std::string bytes(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto part : parts) out += part;
  return out;
}

const std::vector<Case>& key_cases() {
  static const std::vector<Case> cases = {
      // Arrows: xterm normal and application modes.
      {"CSI up", "\x1b[A", {scan(scan_up)}},
      {"CSI down", "\x1b[B", {scan(scan_down)}},
      {"CSI right", "\x1b[C", {scan(scan_right)}},
      {"CSI left", "\x1b[D", {scan(scan_left)}},
      {"SS3 up", "\x1bOA", {scan(scan_up)}},
      {"SS3 down", "\x1bOB", {scan(scan_down)}},
      {"SS3 right", "\x1bOC", {scan(scan_right)}},
      {"SS3 left", "\x1bOD", {scan(scan_left)}},
      // Home and End in all their forms.
      {"CSI Home", "\x1b[H", {scan(scan_home)}},
      {"CSI End", "\x1b[F", {scan(scan_end)}},
      {"SS3 Home", "\x1bOH", {scan(scan_home)}},
      {"SS3 End", "\x1bOF", {scan(scan_end)}},
      {"VT220 Home", "\x1b[1~", {scan(scan_home)}},
      {"VT220 End", "\x1b[4~", {scan(scan_end)}},
      {"rxvt Home", "\x1b[7~", {scan(scan_home)}},
      {"rxvt End", "\x1b[8~", {scan(scan_end)}},
      // Editing keys.
      {"Insert", "\x1b[2~", {scan(scan_insert)}},
      {"Delete", "\x1b[3~", {scan(scan_delete)}},
      {"Page Up", "\x1b[5~", {scan(scan_page_up)}},
      {"Page Down", "\x1b[6~", {scan(scan_page_down)}},
      // Function keys.
      {"SS3 F1", "\x1bOP", {scan(scan_f1)}},
      {"SS3 F2", "\x1bOQ", {scan(scan_f2)}},
      {"SS3 F3", "\x1bOR", {scan(scan_f3)}},
      {"SS3 F4", "\x1bOS", {scan(scan_f4)}},
      {"VT220 F1", "\x1b[11~", {scan(scan_f1)}},
      {"VT220 F2", "\x1b[12~", {scan(scan_f2)}},
      {"VT220 F3", "\x1b[13~", {scan(scan_f3)}},
      {"VT220 F4", "\x1b[14~", {scan(scan_f4)}},
      {"F5", "\x1b[15~", {scan(scan_f5)}},
      {"F6", "\x1b[17~", {scan(scan_f6)}},
      {"F7", "\x1b[18~", {scan(scan_f7)}},
      {"F8", "\x1b[19~", {scan(scan_f8)}},
      {"F9", "\x1b[20~", {scan(scan_f9)}},
      {"F10", "\x1b[21~", {scan(scan_f10)}},
      {"F11", "\x1b[23~", {scan(scan_f11)}},
      {"F12", "\x1b[24~", {scan(scan_f12)}},
      {"Linux F1", "\x1b[[A", {scan(scan_f1)}},
      {"Linux F2", "\x1b[[B", {scan(scan_f2)}},
      {"Linux F3", "\x1b[[C", {scan(scan_f3)}},
      {"Linux F4", "\x1b[[D", {scan(scan_f4)}},
      {"Linux F5", "\x1b[[E", {scan(scan_f5)}},
      // xterm modifier forms, m = 1 + (Shift 1, Alt 2, Ctrl 4).
      {"Ctrl+Left", "\x1b[1;5D", {scan(scan_ctrl_left)}},
      {"Ctrl+Right", "\x1b[1;5C", {scan(scan_ctrl_right)}},
      {"Ctrl+End", "\x1b[1;5F", {scan(scan_ctrl_end)}},
      {"Ctrl+End VT220", "\x1b[4;5~", {scan(scan_ctrl_end)}},
      {"Ctrl+Page Down", "\x1b[6;5~", {scan(scan_ctrl_page_down)}},
      {"Ctrl+Home", "\x1b[1;5H", {scan(scan_ctrl_home)}},
      {"Ctrl+Page Up", "\x1b[5;5~", {scan(scan_ctrl_page_up)}},
      {"Ctrl+Up", "\x1b[1;5A", {scan(scan_ctrl_up)}},
      {"Ctrl+Down", "\x1b[1;5B", {scan(scan_ctrl_down)}},
      {"Ctrl+Insert", "\x1b[2;5~", {scan(scan_ctrl_insert)}},
      {"Ctrl+Delete", "\x1b[3;5~", {scan(scan_ctrl_delete)}},
      {"Alt+Home", "\x1b[1;3H", {scan(scan_alt_home)}},
      {"Alt+Up", "\x1b[1;3A", {scan(scan_alt_up)}},
      {"Alt+Page Up", "\x1b[5;3~", {scan(scan_alt_page_up)}},
      {"Alt+Left", "\x1b[1;3D", {scan(scan_alt_left)}},
      {"Alt+Right", "\x1b[1;3C", {scan(scan_alt_right)}},
      {"Alt+End", "\x1b[1;3F", {scan(scan_alt_end)}},
      {"Alt+Down", "\x1b[1;3B", {scan(scan_alt_down)}},
      {"Alt+Page Down", "\x1b[6;3~", {scan(scan_alt_page_down)}},
      {"Alt+Insert", "\x1b[2;3~", {scan(scan_alt_insert)}},
      {"Alt+Delete", "\x1b[3;3~", {scan(scan_alt_delete)}},
      {"Shift+Up is Up", "\x1b[1;2A", {scan(scan_up)}},
      {"Shift+Delete is Delete", "\x1b[3;2~", {scan(scan_delete)}},
      {"Ctrl+Shift+Left is Ctrl+Left", "\x1b[1;6D", {scan(scan_ctrl_left)}},
      {"Ctrl+Alt+Up is Alt+Up", "\x1b[1;7A", {scan(scan_alt_up)}},
      {"Meta+Up counts as Alt", "\x1b[1;9A", {scan(scan_alt_up)}},
      {"Shift+F1", "\x1b[1;2P", {scan(scan_shift_f1)}},
      {"Shift+F4 SS3", "\x1bO1;2S", {scan(scan_shift_f4)}},
      {"Shift+F5", "\x1b[15;2~", {scan(scan_shift_f5)}},
      {"Shift+F10", "\x1b[21;2~", {scan(scan_shift_f10)}},
      {"Ctrl+F1", "\x1b[1;5P", {scan(scan_ctrl_f1)}},
      {"Ctrl+F1 old SS3", "\x1bO5P", {scan(scan_ctrl_f1)}},
      {"Ctrl+F10", "\x1b[21;5~", {scan(scan_ctrl_f10)}},
      {"Alt+F1", "\x1b[1;3P", {scan(scan_alt_f1)}},
      {"Alt+F2 VT220", "\x1b[12;3~", {scan(scan_alt_f2)}},
      {"Alt+F10", "\x1b[21;3~", {scan(scan_alt_f10)}},
      {"Ctrl+Alt+F1 is Alt+F1", "\x1b[1;7P", {scan(scan_alt_f1)}},
      {"Shift+F11", "\x1b[23;2~", {scan(scan_shift_f11)}},
      {"Shift+F12", "\x1b[24;2~", {scan(scan_shift_f12)}},
      {"Ctrl+F11", "\x1b[23;5~", {scan(scan_ctrl_f11)}},
      {"Ctrl+F12", "\x1b[24;5~", {scan(scan_ctrl_f12)}},
      {"Alt+F11", "\x1b[23;3~", {scan(scan_alt_f11)}},
      {"Alt+F12", "\x1b[24;3~", {scan(scan_alt_f12)}},
      {"explicit m = 1", "\x1b[1;1A", {scan(scan_up)}},
      // rxvt forms.
      {"rxvt Shift+Up", "\x1b[a", {scan(scan_up)}},
      {"rxvt Shift+Left", "\x1b[d", {scan(scan_left)}},
      {"rxvt Ctrl+Up", "\x1bOa", {scan(scan_ctrl_up)}},
      {"rxvt Ctrl+Down", "\x1bOb", {scan(scan_ctrl_down)}},
      {"rxvt Ctrl+Right", "\x1bOc", {scan(scan_ctrl_right)}},
      {"rxvt Ctrl+Left", "\x1bOd", {scan(scan_ctrl_left)}},
      {"rxvt Shift+Insert", "\x1b[2$", {scan(scan_insert)}},
      {"rxvt Ctrl+Page Up", "\x1b[5^", {scan(scan_ctrl_page_up)}},
      {"rxvt Ctrl+Page Down", "\x1b[6^", {scan(scan_ctrl_page_down)}},
      {"rxvt Ctrl+Home", "\x1b[7^", {scan(scan_ctrl_home)}},
      {"rxvt Ctrl+End", "\x1b[8^", {scan(scan_ctrl_end)}},
      {"rxvt Ctrl+Delete", "\x1b[3^", {scan(scan_ctrl_delete)}},
      {"rxvt Ctrl+F1", "\x1b[11^", {scan(scan_ctrl_f1)}},
      {"rxvt Ctrl+Shift+F1", "\x1b[11@", {scan(scan_ctrl_f1)}},
      {"rxvt Shift+F11", "\x1b[23$", {scan(scan_shift_f11)}},
      {"rxvt Ctrl+F12", "\x1b[24^", {scan(scan_ctrl_f12)}},
      {"rxvt Shift+F3", "\x1b[25~", {scan(scan_shift_f3)}},
      {"rxvt Shift+F4", "\x1b[26~", {scan(scan_shift_f4)}},
      {"rxvt Shift+F5", "\x1b[28~", {scan(scan_shift_f5)}},
      {"rxvt Shift+F6", "\x1b[29~", {scan(scan_shift_f6)}},
      {"rxvt Shift+F7", "\x1b[31~", {scan(scan_shift_f7)}},
      {"rxvt Shift+F8", "\x1b[32~", {scan(scan_shift_f8)}},
      {"rxvt Shift+F9", "\x1b[33~", {scan(scan_shift_f9)}},
      {"rxvt Shift+F10", "\x1b[34~", {scan(scan_shift_f10)}},
      // Shift+Tab.
      {"Shift+Tab", "\x1b[Z", {scan(scan_back_tab)}},
      // The keypad in application mode.
      {"keypad Enter", "\x1bOM", {ch(13)}},
      {"keypad 0", "\x1bOp", {"0"}},
      {"keypad 9", "\x1bOy", {"9"}},
      {"keypad +", "\x1bOk", {"+"}},
      {"keypad .", "\x1bOn", {"."}},
      // Single bytes.
      {"Backspace as DEL", "\x7f", {ch(8)}},
      {"Backspace as BS", "\x08", {ch(8)}},
      {"NUL is Ctrl+2", bytes({std::string_view("\0", 1)}), {scan(scan_ctrl_2)}},
      {"Enter", "\r", {ch(13)}},
      {"Ctrl+J", "\n", {ch(10)}},
      {"Tab", "\t", {ch(9)}},
      {"Ctrl+C", "\x03", {ch(3)}},
      {"Ctrl+A", "\x01", {ch(1)}},
      {"Ctrl+Z", "\x1a", {ch(26)}},
      {"Ctrl+Backslash", "\x1c", {ch(28)}},
      {"letters and digits", "aQ7 ", {"a", "Q", "7", " "}},
      {"keys around a sequence", "ab\x1b[Acd", {"a", "b", scan(scan_up), "c", "d"}},
      {"two sequences", "\x1b[A\x1b[B", {scan(scan_up), scan(scan_down)}},
      // Alt with a key: ESC and that key.
      {"Alt+Q", "\x1bq", {scan(scan_alt_q)}},
      {"Alt+P", "\x1bp", {scan(scan_alt_p)}},
      {"Alt+P upper case", "\x1bP", {scan(scan_alt_p)}},
      {"Alt+O lower case", "\x1bo", {scan(scan_alt_o)}},
      {"Alt+A", "\x1b" "a", {scan(scan_alt_a)}},
      {"Alt+A upper case", "\x1b" "A", {scan(scan_alt_a)}},
      {"Alt+L", "\x1bl", {scan(scan_alt_l)}},
      {"Alt+Z", "\x1bz", {scan(scan_alt_z)}},
      {"Alt+M", "\x1bM", {scan(scan_alt_m)}},
      {"Alt+1", "\x1b" "1", {scan(scan_alt_1)}},
      {"Alt+9", "\x1b" "9", {scan(scan_alt_9)}},
      {"Alt+0", "\x1b" "0", {scan(scan_alt_0)}},
      {"Alt+-", "\x1b-", {scan(scan_alt_minus)}},
      {"Alt+=", "\x1b=", {scan(scan_alt_equals)}},
      {"Alt+O: ESC O and then silence", "\x1bO", {scan(scan_alt_o)}},
      {"Alt+O then Enter", "\x1bO\r", {scan(scan_alt_o), ch(13)}},
      // Escape.
      {"lone Escape", "\x1b", {ch(27)}},
      {"Escape then a space", "\x1b ", {ch(27), " "}},
      {"Escape then Enter", "\x1b\r", {ch(27), ch(13)}},
      {"Escape then Backspace", "\x1b\x7f", {ch(27), ch(8)}},
      {"Escape then ;", "\x1b;", {ch(27), ";"}},
      {"Escape Escape", "\x1b\x1b", {ch(27), ch(27)}},
      {"Escape then Up", "\x1b\x1b[A", {ch(27), scan(scan_up)}},
      {"Escape then Alt+A", "\x1b\x1b" "a", {ch(27), scan(scan_alt_a)}},
      {"Escape then é", "\x1b\xc3\xa9", {ch(27), ch(130)}},
      // Unknown and malformed sequences leave nothing behind.
      {"paste start", "\x1b[200~", {}},
      {"paste end", "\x1b[201~", {}},
      {"pasted text", "\x1b[200~1.5\x1b[201~", {"1", ".", "5"}},
      {"unknown number", "\x1b[99~", {}},
      {"unknown CSI letter", "\x1b[1;5X", {}},
      {"focus in", "\x1b[I", {}},
      {"private reply", "\x1b[?1;2c", {}},
      {"intermediate byte", "\x1b[1 q", {}},
      {"three parameters", "\x1b[1;5;7A", {}},
      {"modifier out of range", "\x1b[1;99A", {}},
      {"sub-parameters", "\x1b[1:5A", {}},
      {"unknown SS3", "\x1bOz", {}},
      {"unknown Linux key", "\x1b[[Z", {}},
      {"tilde without a number", "\x1b[~", {}},
      {"huge number", "\x1b[99999999999999999999~x", {"x"}},
      {"CSI cut by a control byte", "\x1b[1\rx", {ch(13), "x"}},
      {"CSI cut by a new sequence", "\x1b[12\x1b[A", {scan(scan_up)}},
      {"SS3 cut by a new sequence", "\x1bO1\x1b[B", {scan(scan_down)}},
      {"Linux form cut by a control byte", "\x1b[[\r", {ch(13)}},
      {"CSI cut off by silence", "\x1b[1;5", {}},
      {"overlong sequence", "\x1b[" + std::string(40, '1') + "Ab", {"b"}},
      {"overlong parameters, then a digit", "\x1b[" + std::string(60, ';') + "~5", {"5"}},
      {"overlong sequence cut by a control byte", "\x1b[" + std::string(40, '2') + "\r", {ch(13)}},
      // UTF-8 characters become their code-page-437 codes.
      {"é", "\xc3\xa9", {ch(130)}},
      {"√", "\xe2\x88\x9a", {ch(251)}},
      {"│", "\xe2\x94\x82", {ch(179)}},
      {"ü then a letter", "\xc3\xbcx", {ch(129), "x"}},
      {"no-break space", "\xc2\xa0", {ch(255)}},
      {"emoji dropped", "a\xf0\x9f\x98\x80" "b", {"a", "b"}},
      {"euro sign dropped", "\xe2\x82\xac", {}},
      {"invalid byte dropped", "\xff" "a", {"a"}},
      {"stray continuation dropped", "\x80\xbf" "a", {"a"}},
      {"cut-off character before a letter", "\xc3" "a", {"a"}},
      {"cut-off character before a key", "\xe2\x88\x1b[A", {scan(scan_up)}},
      {"cut-off character before Enter", "\xf0\x9f\x98\r", {ch(13)}},
      {"overlong form dropped", "\xc0\xaf" "a", {"a"}},
      {"overlong three-byte form dropped", "\xe0\x80\xaf" "a", {"a"}},
      {"surrogate dropped", "\xed\xa0\x80" "a", {"a"}},
      {"beyond U+10FFFF dropped", "\xf4\x90\x80\x80" "a", {"a"}},
      {"cut off by silence", "\xe2\x88", {}},
      // Glyphs whose code-page-437 code is below 32 share it with a control
      // key: dropped, so that a pasted heart is no Ctrl+C.
      {"heart (code 3) dropped", "1\xe2\x99\xa5" "2", {"1", "2"}},
      {"section sign (code 21) dropped", "\xc2\xa7" "x", {"x"}},
      {"eighth note (code 13) dropped", "\xe2\x99\xaa", {}},
      {"smiley (code 1) dropped", "\xe2\x98\xba", {}},
      {"house (code 127) kept", "\xe2\x8c\x82", {ch(127)}},
      // X10 mouse reports: ESC [ M and three bytes of 32 or above, dropped
      // whole, whatever the three bytes are.
      {"X10 click", "\x1b[M !!" "x", {"x"}},
      {"X10 click at a letter of the menu", "\x1b[M aI", {}},
      {"X10 release far right", "\x1b[M#\xff\x7f" "q", {"q"}},
      {"X10 report cut by a control byte", "\x1b[M \rx", {ch(13), "x"}},
      {"X10 report cut by a new sequence", "\x1b[M!\x1b[A", {scan(scan_up)}},
      {"X10 report cut off by silence", "\x1b[M a", {}},
      {"two X10 reports", "\x1b[M !!\x1b[M#!!r", {"r"}},
  };
  return cases;
}

std::string printable(const std::string& bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x20 && code < 0x7F) {
      out += byte;
    } else {
      static const char digits[] = "0123456789abcdef";
      out += "\\x";
      out += digits[code >> 4];
      out += digits[code & 15];
    }
  }
  return out;
}

TEST(KeyDecoder, DecodesEveryKnownForm) {
  for (const Case& c : key_cases())
    EXPECT_EQ(decode(c.bytes), c.keys) << c.what << ": " << printable(c.bytes);
}

TEST(KeyDecoder, SplitReadsDecodeAsOnePiece) {
  for (const Case& c : key_cases()) {
    for (std::size_t at = 1; at < c.bytes.size(); ++at) {
      EXPECT_EQ(decode_pieces({c.bytes.substr(0, at), c.bytes.substr(at)}), c.keys)
          << c.what << " split after byte " << at;
    }
    std::vector<std::string> single_bytes;
    for (const char byte : c.bytes) single_bytes.emplace_back(1, byte);
    EXPECT_EQ(decode_pieces(single_bytes), c.keys) << c.what << " one byte per read";
  }
}

TEST(KeyDecoder, PendsOnlyWhileASequenceIsIncomplete) {
  TerminalInput decoder;
  std::deque<Text> keys;
  EXPECT_FALSE(decoder.pending());
  decoder.feed("\x1b", keys);
  EXPECT_TRUE(decoder.pending()) << "a lone ESC waits";
  EXPECT_TRUE(keys.empty());
  decoder.feed("[1;5", keys);
  EXPECT_TRUE(decoder.pending());
  decoder.feed("D", keys);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{scan(scan_ctrl_left)});
  keys.clear();
  decoder.feed("\xc3", keys);
  EXPECT_TRUE(decoder.pending()) << "half a UTF-8 character waits";
  decoder.feed("\xa9", keys);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{ch(130)});
}

TEST(KeyDecoder, SilenceEndsWhatWasPending) {
  const struct {
    const char* what;
    std::string before, after;
    Keys keys;
  } cases[] = {
      {"ESC, silence, then [A: Escape and two characters", "\x1b", "[A", {ch(27), "[", "A"}},
      {"ESC [, silence, then A: the cut-off sequence is dropped", "\x1b[", "A", {"A"}},
      {"half a UTF-8 character, silence, then x", "\xe2\x88", "x", {"x"}},
      {"an overlong sequence, silence, then digits", "\x1b[" + std::string(40, '1'), "12", {"1", "2"}},
  };
  for (const auto& c : cases) {
    TerminalInput decoder;
    std::deque<Text> keys;
    decoder.feed(c.before, keys);
    EXPECT_TRUE(decoder.pending()) << c.what;
    decoder.settle(keys);
    EXPECT_FALSE(decoder.pending()) << c.what;
    decoder.feed(c.after, keys);
    EXPECT_EQ(Keys(keys.begin(), keys.end()), c.keys) << c.what;
  }
}

TEST(KeyDecoder, FlushWithNothingPendingAddsNothing) {
  TerminalInput decoder;
  std::deque<Text> keys;
  decoder.feed("x", keys);
  decoder.settle(keys);
  EXPECT_EQ(Keys(keys.begin(), keys.end()), Keys{"x"});
}

TEST(KeyDecoder, EveryGlyphTypedBackGivesItsCode) {
  for (int code = 1; code <= 254; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    if (code >= 32 && code <= 126) continue;  // ASCII bytes are keys of their own
    // Below 32 the glyph's code is a control key's: such a glyph is no key.
    const Keys expected = code < 32 ? Keys{} : Keys{ch(code)};
    EXPECT_EQ(decode(std::string(cp437_to_utf8(byte))), expected) << "code " << code;
  }
}

// Every key tm4's line editor and menus take, as each common terminal
// emulator sends it: with keypad-transmit mode off and on (the programs
// switch it on where the terminfo entry has smkx). The sequences are those
// the emulators document and their terminfo entries list (infocmp: khome,
// kend, kich1, kdch1, kcub1, kcuf1; kLFT5, kRIT5, kEND5 for the Ctrl forms);
// the key texts are the PC's: code 0 and the scan code for the extended
// keys (Home 71, Left 75, Right 77, End 79, Insert 82, Delete 83,
// Ctrl+Left 115, Ctrl+Right 116, Ctrl+End 117).
struct EmulatorKeys {
  const char* emulator;
  std::string home, end, left, right, insert, del, ctrl_left, ctrl_right, ctrl_end;
};

const std::vector<EmulatorKeys>& emulator_keys() {
  // xterm's own forms, which most emulators copy: CSI letter with keypad
  // mode off, SS3 letter with it on; modified keys always CSI 1 ; 5 letter.
  const EmulatorKeys xterm_like_off{"", "\x1b[H", "\x1b[F", "\x1b[D", "\x1b[C", "\x1b[2~",
                                    "\x1b[3~", "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F"};
  const EmulatorKeys xterm_like_on{"", "\x1bOH", "\x1bOF", "\x1bOD", "\x1bOC", "\x1b[2~",
                                   "\x1b[3~", "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F"};
  auto named = [](EmulatorKeys keys, const char* emulator) {
    keys.emulator = emulator;
    return keys;
  };
  static const std::vector<EmulatorKeys> table = {
      named(xterm_like_off, "xterm"),
      named(xterm_like_on, "xterm, keypad-transmit"),
      named(xterm_like_off, "VTE (gnome-terminal, xfce4-terminal)"),
      named(xterm_like_on, "VTE, keypad-transmit"),
      named(xterm_like_off, "kitty"),
      named(xterm_like_on, "kitty, keypad-transmit"),
      named(xterm_like_off, "konsole"),
      named(xterm_like_on, "konsole, keypad-transmit"),
      named(xterm_like_off, "alacritty"),
      named(xterm_like_on, "alacritty, keypad-transmit"),
      named(xterm_like_off, "mlterm"),
      named(xterm_like_on, "mlterm, keypad-transmit"),
      named(xterm_like_off, "terminology"),
      named(xterm_like_on, "terminology, keypad-transmit"),
      named(xterm_like_off, "zutty"),
      named(xterm_like_on, "zutty, keypad-transmit"),
      // xterm with the VT220 keyboard (xterm -kt vt220).
      {"xterm, VT220 keyboard", "\x1b[1~", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[2~", "\x1b[3~",
       "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F"},
      // rxvt and urxvt: Home and End as 7 and 8, Ctrl with the arrows as
      // SS3 a..d, with the numbered keys as the suffix ^.
      {"urxvt", "\x1b[7~", "\x1b[8~", "\x1b[D", "\x1b[C", "\x1b[2~", "\x1b[3~", "\x1bOd",
       "\x1bOc", "\x1b[8^"},
      {"urxvt, keypad-transmit", "\x1b[7~", "\x1b[8~", "\x1bOD", "\x1bOC", "\x1b[2~", "\x1b[3~",
       "\x1bOd", "\x1bOc", "\x1b[8^"},
      // st: its own forms without keypad-transmit, the VT220 ones with it.
      {"st", "\x1b[H", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[4h", "\x1b[P", "\x1b[1;5D",
       "\x1b[1;5C", "\x1b[J"},
      {"st, keypad-transmit", "\x1b[1~", "\x1b[4~", "\x1bOD", "\x1bOC", "\x1b[2~", "\x1b[3~",
       "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F"},
      // The Linux console sends Ctrl with these keys as the keys alone; its
      // plain forms here, the Ctrl ones as the xterm forms a console with a
      // keymap for them sends.
      {"Linux console", "\x1b[1~", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[2~", "\x1b[3~",
       "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F"},
      {"Linux console, cursor keys in application mode", "\x1b[1~", "\x1b[4~", "\x1bOD", "\x1bOC",
       "\x1b[2~", "\x1b[3~", "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F"},
      // GNU screen and tmux send what their own entries list (screen,
      // tmux-256color), the Ctrl forms as xterm sends them.
      {"GNU screen", "\x1b[1~", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[2~", "\x1b[3~", "\x1b[1;5D",
       "\x1b[1;5C", "\x1b[1;5F"},
      {"GNU screen, keypad-transmit", "\x1b[1~", "\x1b[4~", "\x1bOD", "\x1bOC", "\x1b[2~",
       "\x1b[3~", "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F"},
      {"tmux", "\x1b[1~", "\x1b[4~", "\x1b[D", "\x1b[C", "\x1b[2~", "\x1b[3~", "\x1b[1;5D",
       "\x1b[1;5C", "\x1b[1;5F"},
      {"tmux, keypad-transmit", "\x1b[1~", "\x1b[4~", "\x1bOD", "\x1bOC", "\x1b[2~", "\x1b[3~",
       "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F"},
  };
  return table;
}

TEST(KeyDecoder, EveryEmulatorsKeysGiveThePcKeys) {
  const Text enter = "\r", backspace = "\b", tab = "\t", escape = "\x1b", ctrl_c = "\x03";
  for (const EmulatorKeys& keys : emulator_keys()) {
    const struct {
      const char* key;
      std::string bytes;
      Text expected;
    } presses[] = {
        {"Home", keys.home, Text("\0\x47", 2)},
        {"End", keys.end, Text("\0\x4f", 2)},
        {"Left", keys.left, Text("\0\x4b", 2)},
        {"Right", keys.right, Text("\0\x4d", 2)},
        {"Insert", keys.insert, Text("\0\x52", 2)},
        {"Delete", keys.del, Text("\0\x53", 2)},
        {"Ctrl+Left", keys.ctrl_left, Text("\0\x73", 2)},
        {"Ctrl+Right", keys.ctrl_right, Text("\0\x74", 2)},
        {"Ctrl+End", keys.ctrl_end, Text("\0\x75", 2)},
        // The same bytes in every emulator, DEL or ^H for Backspace.
        {"Enter", "\r", enter},
        {"Backspace", "\x7f", backspace},
        {"Backspace as ^H", "\b", backspace},
        {"Tab", "\t", tab},
        {"Escape", "\x1b", escape},
        {"Ctrl+C", "\x03", ctrl_c},
    };
    for (const auto& press : presses) {
      EXPECT_EQ(decode(press.bytes), Keys{press.expected}) << keys.emulator << ": " << press.key;
      // Typed between two digits, as in the number entry: nothing lost or
      // added (a lone ESC then a digit in one burst is Alt with the digit).
      if (press.expected == escape) continue;
      EXPECT_EQ(decode("1" + press.bytes + "2"), (Keys{"1", press.expected, "2"}))
          << keys.emulator << ": " << press.key << " between digits";
    }
  }
}

// st's session of the number entry, its keys as st sends them with
// keypad-transmit off: the Delete and Insert that were lost before.
TEST(KeyDecoder, StsEditingKeysOutsideKeypadMode) {
  EXPECT_EQ(decode("\x1b[P"), Keys{scan(scan_delete)});
  EXPECT_EQ(decode("\x1b[4h"), Keys{scan(scan_insert)});
  EXPECT_EQ(decode("\x1b[J"), Keys{scan(scan_ctrl_end)});
  // F1 with a modifier still has its parameters, and stays F1.
  EXPECT_EQ(decode("\x1b[1;2P"), Keys{scan(scan_shift_f1)});
  EXPECT_EQ(decode("\x1bOP"), Keys{scan(scan_f1)});
}

// Keys learnt from a terminal's description: escape sequences that are one
// token, matched exactly and before the table; anything else is refused
// and stays the table's.
TEST(LearntKeys, EscapeSequencesAreLearntAndWinOverTheTable) {
  LearntKeys learnt;
  EXPECT_TRUE(learnt.learn("\x1b[L", scan(scan_insert)));
  EXPECT_TRUE(learnt.learn("\x1bOz", scan(scan_home)));      // SS3
  EXPECT_TRUE(learnt.learn("\x1b[[E", scan(scan_f5)));       // the Linux console's
  EXPECT_TRUE(learnt.learn("\x1b[3;2~", scan(scan_delete)));  // parameters and all
  const struct {
    const char* what;
    std::string sequence;
  } refused[] = {
      {"DEL, Backspace on most terminals", "\x7f"},
      {"a control byte", "\b"},
      {"ESC alone", "\x1b"},
      {"ESC and a letter, as Alt sends", "\x1bx"},
      {"cut off", "\x1b[2"},
      {"two sequences", "\x1b[A\x1b[B"},
      {"a mouse report's start", "\x1b[M"},
      {"one already learnt", "\x1b[L"},
      {"the keypad's 4 in application mode (vt100's kf5)", "\x1bOt"},
  };
  for (const auto& sequence : refused)
    EXPECT_FALSE(learnt.learn(sequence.sequence, scan(scan_f12))) << sequence.what;

  TerminalInput input;
  input.learn_keys(learnt);
  std::deque<Text> keys;
  input.feed("\x1b[L\x1bOz\x1b[[E\x1b[3;2~\x1b[3~\x7f\x1b[1;5L", keys);
  EXPECT_EQ(Keys(keys.begin(), keys.end()),
            (Keys{scan(scan_insert), scan(scan_home), scan(scan_f5), scan(scan_delete), scan(scan_delete),
                  ch(code_backspace)}))
      << "learnt first, the table's after; a sequence matched whole (ESC [ 1 ; 5 L is nothing)";
}

}  // namespace
}  // namespace tally
