// The cursor's moves: the shortest bytes that take a terminal's cursor from
// where it is to a cell, with nothing but moves that every terminal reads
// alike and that neither scroll nor touch a cell. The presenter adds the one
// move that depends on the cells (writing the cells between again).
#pragma once

#include <string>

namespace tally {

// The cursor's place as the presenter knows it: row and column from 1;
// a row of 0 when nothing is known, a column of 0 when only the row is
// (after a write in the last column the cursor stands there or one beyond,
// by the terminal's width).
struct CursorPlace {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorPlace&, const CursorPlace&) = default;
};

// The shortest sequence that moves the cursor from `from` to `to` (a known
// cell), of: CUP (its trailing default parameters left out), CUU, CUD, CUF,
// CUB, CHA (a count of 1 left out), CR, BS, and LF for a move down that
// ends with an absolute column (a line feed keeps the column, or returns to
// the first where output processing is on: keys from a pipe). Empty when
// the cursor is there already. Of moves equally short: CUP, then vertical
// then CR and CUF, vertical then CHA (each after CUU/CUD, then after line
// feeds), vertical alone, vertical then CUF, vertical then BS or CUB.
std::string cursor_move(CursorPlace from, CursorPlace to);

}  // namespace tally
