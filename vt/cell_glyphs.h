// How each code page 437 character of a cell reaches the terminal: its
// UTF-8 form where the terminal reads UTF-8 (and under the C and POSIX
// locales, whose terminals do in practice); elsewhere, in a locale of
// another codeset (ISO-8859-1, KOI8-R...), the locale's own character, else
// the terminal's line-drawing set as its terminfo entry names it (acsc, and
// smacs/rmacs to switch), else a plain ASCII look-alike. Outside UTF-8 no
// byte from 0x80 to 0x9F is ever sent: a terminal reading 8-bit controls
// takes 0x90 for DCS and swallows what follows.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace tally {

class CellGlyphs {
 public:
  // Every code as UTF-8 (cp437_to_utf8).
  CellGlyphs();

  // The glyphs for a locale whose codeset is not UTF-8. encode: the
  // locale's bytes for a Unicode character, empty where it has none.
  // line_drawing: the entry's acsc (pairs of a VT100 line character and the
  // byte that draws it in the set), switched on and off by the entry's
  // smacs and rmacs; without all three no character is drawn with the set.
  static CellGlyphs for_codeset(const std::function<std::string(char32_t)>& encode,
                                std::string_view acsc, std::string_view line_drawing_on,
                                std::string_view line_drawing_off);

  // The bytes that draw the code (while the line-drawing set is on where
  // in_line_drawing says so).
  const std::string& bytes(unsigned char code) const { return bytes_[code]; }
  bool in_line_drawing(unsigned char code) const { return in_line_drawing_[code]; }
  // Some code is drawn with the line-drawing set: the set's state counts.
  bool uses_line_drawing() const { return !line_drawing_on_.empty(); }
  const std::string& line_drawing_on() const { return line_drawing_on_; }
  const std::string& line_drawing_off() const { return line_drawing_off_; }

 private:
  std::array<std::string, 256> bytes_;
  std::array<bool, 256> in_line_drawing_{};
  std::string line_drawing_on_;
  std::string line_drawing_off_;
};

// The VT100 line-drawing character (as acsc names it) that draws a code
// page 437 character, or 0 where none does: the single lines and their
// corners, tees and cross (the double and mixed ones drawn single), the
// shades and the full block, and the few signs the set has (degree, plus
// or minus, pi, the pound, bullets, arrows, diamond, less and greater or
// equal).
char vt100_line_drawing_for(unsigned char code);

// A printable ASCII character that looks most like a code page 437 one:
// '+' for corners, tees and crosses, '-', '=' and '|' for lines, '#' for
// blocks and shades, the base letter of an accented one.
char ascii_look_alike(unsigned char code);

}  // namespace tally
