/*
 * Checks that the planner for a run of blank cells picks the cheapest way to send it, counted in
 * bytes and including the cursor move to the next changed cell. Each case gives a row's changed
 * cells, the run within it and the plan expected; the planner gets move_along as its price for
 * moves, so the expected costs rest on the real cursor sequences. A second test ties the price of
 * an erase to the length of its escape sequence.
 */
#include "vt/blank_runs.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "vt/cursor_moves.h"

namespace tally {
namespace {

// A row of 80 cells with the changed ones given as ranges.
std::array<bool, 80> row_changed(std::initializer_list<std::pair<int, int>> ranges) {
  std::array<bool, 80> changed{};
  for (const auto& [first, last] : ranges)
    for (int column = first; column <= last; ++column)
      changed[static_cast<std::size_t>(column - 1)] = true;
  return changed;
}

// Moves along a row by the cursor's own moves.
std::size_t move_along(int from, int to) {
  // A target past column 80 means that no changed cell follows, so there is nothing to move to and
  // the move costs nothing.
  if (to > 80) return 0;
  // Both positions are in the same row, so only the column change is priced. A start past column
  // 80, as after writing the last cell, is passed as column 0, which is no cell of the row.
  return cursor_move({5, from > 80 ? 0 : from}, {5, to}).size();
}

struct RunCase {
  const char* why;
  // May mark cells outside the run: with 11 to 14 changed and a run of 11 to 13, cell 14 is the
  // change that the cursor must reach afterwards.
  std::array<bool, 80> changed;
  BlankRun run;
  // The way to send the blanks and the last column it covers, which can fall short of the run's
  // end: for the run 11 to 62 that erases cannot paint, writing stops at 20.
  BlankRunPlan plan;
};

// Each plan priced by hand: ECH "ESC [ n X" is 3 bytes for one cell, 4 up
// to nine, 5 up to 99; EL "ESC [ K" 3; a space 1; a move along the row as
// the cursor's moves price it ("ESC [ n C", CHA, back spaces).
const RunCase run_cases[] = {
    {"ten blanks and nothing after: ECH (5) beats ten spaces",
     row_changed({{11, 20}}), {11, 20, true, false}, {BlankWay::erase, 20}},
    {"three blanks before a change: three spaces (3) beat ECH and a move back over them (4 + 3)",
     row_changed({{11, 14}}), {11, 13, true, false}, {BlankWay::write, 13}},
    {"one blank and nothing after: a space (1) beats ECH (3)",
     row_changed({{11, 11}}), {11, 11, true, false}, {BlankWay::write, 11}},
    {"twenty blanks to the row's end: EL (3) beats ECH (5)",
     row_changed({{61, 80}}), {61, 80, true, true}, {BlankWay::erase_to_line_end, 80}},
    {"the same where the area beyond must keep its colour: ECH",
     row_changed({{61, 80}}), {61, 80, true, false}, {BlankWay::erase, 80}},
    {"erases do not paint: every changed blank written",
     row_changed({{11, 20}}), {11, 20, false, false}, {BlankWay::write, 20}},
    {"two stretches with unchanged blanks between, nothing after: one ECH over all (5)",
     row_changed({{11, 20}, {61, 70}}), {11, 70, true, false}, {BlankWay::erase, 70}},
    {"two stretches, erases do not paint: the first stretch written, then a move (10 + 5 + 2 + 4 "
     "against 52 spaces + 4)",
     row_changed({{11, 20}, {61, 62}, {70, 70}}), {11, 62, false, false}, {BlankWay::write, 20}},
    {"two lone blanks far apart before a change: a space, a move, a space (1 + 5 + 1) beat ECH "
     "over 31 and a move (5 + 5)",
     row_changed({{11, 11}, {41, 42}}), {11, 41, true, false}, {BlankWay::write, 11}},
    {"a lone blank, the row's next change far on: a space and the move after it (1 + 5) beat "
     "ECH and the move from the blank itself (3 + 5)",
     row_changed({{11, 11}, {50, 50}}), {11, 11, true, false}, {BlankWay::write, 11}},
    {"the last cell of the row written leaves nothing to move to",
     row_changed({{80, 80}}), {80, 80, true, true}, {BlankWay::write, 80}},
    {"two blanks at the row's end: two spaces (2) beat EL (3)",
     row_changed({{79, 80}}), {79, 80, true, true}, {BlankWay::write, 80}},
    {"four blanks at the row's end: EL (3) beats four spaces",
     row_changed({{77, 80}}), {77, 80, true, true}, {BlankWay::erase_to_line_end, 80}},
};

TEST(BlankRuns, TakeTheWayOfFewestBytesWithTheMoveAfter) {
  for (const RunCase& c : run_cases)
    EXPECT_EQ(plan_blank_run(c.run, c.changed, move_along), c.plan) << c.why;
}

TEST(BlankRuns, EraseCostsTheBytesOfItsSequence) {
  // A count of one is left out of the sequence, so the lengths step from 3 to 4 to 5 bytes as the
  // count gains digits.
  EXPECT_EQ(erase_cells_cost(1), std::string("\x1b[X").size());
  EXPECT_EQ(erase_cells_cost(9), std::string("\x1b[9X").size());
  EXPECT_EQ(erase_cells_cost(10), std::string("\x1b[10X").size());
  EXPECT_EQ(erase_cells_cost(80), std::string("\x1b[80X").size());
}

}  // namespace
}  // namespace tally
