// The control sequences the console sends to a terminal, by their mnemonics
// (ECMA-48 and DEC names, as in xterm's ctlseqs); the graphics protocols'
// own sequences live with their encoders in picture/. Only forms that xterm,
// VTE, kitty, tmux, libvterm and the Linux console all read the same way.
// Fixed sequences are constants; the ones with parameters are appended by
// the functions below, which allocate nothing beyond the output string.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tally::esc {

inline constexpr std::string_view CSI = "\x1b[";
inline constexpr std::string_view BEL = "\a";
inline constexpr std::string_view CRLF = "\r\n";
// The one-byte cursor moves. CR: to the first column. LF: down one row (on
// the bottom row the display scrolls up); with output processing off it
// keeps the column, with it on (keys from a pipe) it returns to the first
// column as well. BS: left one column, never past the first.
inline constexpr std::string_view CR = "\r";
inline constexpr std::string_view LF = "\n";
inline constexpr std::string_view BS = "\b";
// RI: the cursor up one row; on the top row the display scrolls down.
inline constexpr std::string_view RI = "\x1bM";

// SGR 0: default colours and attributes.
inline constexpr std::string_view SGR_reset = "\x1b[0m";
// SGR parameter 0 (all attributes to their defaults), to begin a list.
inline constexpr std::string_view SGR_default = "0";
// SGR parameters for blink on and off.
inline constexpr std::string_view SGR_blink = "5";
inline constexpr std::string_view SGR_no_blink = "25";

// DECAWM: line wrap. Off while the screen is drawn, so that a cell written
// in the last column neither moves the cursor on nor scrolls.
inline constexpr std::string_view DECAWM_on = "\x1b[?7h";
inline constexpr std::string_view DECAWM_off = "\x1b[?7l";

// DECTCEM: the text cursor shown or hidden.
inline constexpr std::string_view DECTCEM_show = "\x1b[?25h";
inline constexpr std::string_view DECTCEM_hide = "\x1b[?25l";

// DECSCUSR: the cursor's shape.
inline constexpr std::string_view DECSCUSR_default = "\x1b[0 q";
inline constexpr std::string_view DECSCUSR_steady_block = "\x1b[2 q";
inline constexpr std::string_view DECSCUSR_steady_underline = "\x1b[4 q";

// CUP without parameters: the cursor to the top-left cell.
inline constexpr std::string_view CUP_home = "\x1b[H";
// CUP to the first column of row 25, the last row of the 80 x 25 screen
// (a terminal of fewer rows puts it on its last): fixed, for the restore
// that a signal handler sends.
inline constexpr std::string_view CUP_row_25 = "\x1b[25;1H";
// ED 2: erase the whole display, in the current background colour.
inline constexpr std::string_view ED_all = "\x1b[2J";
// EL 0: erase from the cursor to the end of the line.
inline constexpr std::string_view EL_to_end = "\x1b[K";
// ED 0: erase from the cursor to the end of the display.
inline constexpr std::string_view ED_below = "\x1b[J";
// CUP to the first column of row 2.
inline constexpr std::string_view CUP_row_2 = "\x1b[2H";

// DA1: ask for the primary device attributes. Every terminal answers
// (CSI ? Ps ; ... c), and answers in order, so its answer closes a batch of
// queries.
inline constexpr std::string_view DA1_request = "\x1b[c";
// XTWINOPS 14: the text area's size in pixels (answer CSI 4 ; height ; width t).
inline constexpr std::string_view XTWINOPS_report_pixels = "\x1b[14t";

// APC, DCS and ST: the frames of strings, which the graphics protocols'
// own sequences (with their encoders in picture/) are built from: kitty's
// commands are APC strings, sixel images DCS ones.
inline constexpr std::string_view APC = "\x1b_";
inline constexpr std::string_view DCS = "\x1bP";
inline constexpr std::string_view ST = "\x1b\\";

// The parts of a sequence joined at compile time, for fixed texts (those
// that signal handlers send among them): built from the same constants as
// the normal forms.
template <const std::string_view&... parts>
struct Joined {
  static constexpr std::size_t size = (parts.size() + ... + 0);
  static constexpr std::array<char, size> bytes = [] {
    std::array<char, size> joined{};
    std::size_t at = 0;
    ((void)[&] {
       for (const char byte : parts) joined[at++] = byte;
     }(),
     ...);
    return joined;
  }();
  static constexpr std::string_view text{bytes.data(), size};
};

// What every way out sends first: colours and line wrap back to the
// terminal's defaults. The cursor's shape is given back apart, and only
// where the program changed it.
inline constexpr std::string_view modes_to_defaults = Joined<SGR_reset, DECAWM_on>::text;

// The whole display erased without a trace in the scrollback: VTE and tmux
// move the screen into their history on ED 2, and tmux also on ED 0 from the
// top-left cell, but not on an erase of the first row by EL and of the rest
// from row 2 on. The cursor ends on row 2 (row 1 of a one-row terminal).
inline constexpr std::string_view erase_display_in_place =
    Joined<CUP_home, EL_to_end, CUP_row_2, ED_below>::text;

inline void append_number(std::string& out, int value) {
  char digits[12];
  int length = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out += '-';
  while (length > 0) out += digits[--length];
}

// CUP: the cursor to (row, column), both from 1. Parameters equal to the
// default 1 are left out at the end: "ESC [ H" is the top-left cell and
// "ESC [ 5 H" the first column of row 5.
inline void CUP(std::string& out, int row, int column) {
  out += CSI;
  if (row != 1 || column != 1) append_number(out, row);
  if (column != 1) {
    out += ';';
    append_number(out, column);
  }
  out += 'H';
}

// A sequence of one count parameter, left out when it is 1 (the default).
inline void counted(std::string& out, int count, char final_byte) {
  out += CSI;
  if (count != 1) append_number(out, count);
  out += final_byte;
}
// CUF, CUB, CUU, CUD: the cursor forward, back, up, down by n.
inline void CUF(std::string& out, int n) { counted(out, n, 'C'); }
inline void CUB(std::string& out, int n) { counted(out, n, 'D'); }
inline void CUU(std::string& out, int n) { counted(out, n, 'A'); }
inline void CUD(std::string& out, int n) { counted(out, n, 'B'); }
// CHA: the cursor to a column of its row.
inline void CHA(std::string& out, int column) { counted(out, column, 'G'); }
// ECH: erase n cells from the cursor, in the current background colour.
inline void ECH(std::string& out, int n) { counted(out, n, 'X'); }

// SGR with its parameters already joined by ';'.
inline void SGR(std::string& out, std::string_view parameters) {
  out += CSI;
  out += parameters;
  out += 'm';
}

}  // namespace tally::esc
