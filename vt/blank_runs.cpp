/*
 * Weighs a whole-run erase, a whole-run write and a mix chosen stretch by stretch, then returns
 * the cheapest, or just its first step when the mix wins. The totals take in the move to the row's
 * next change, so they compare directly. An erase leaves the cursor where it began while spaces
 * carry it past the last cell, which decides where each move is priced from.
 */
#include "vt/blank_runs.h"

#include <limits>

#include "vt/escape_sequences.h"

namespace tally {

namespace {

int decimal_digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

std::size_t erase_cells_cost(int count) {
  return esc::CSI.size() + 1 + (count == 1 ? 0 : static_cast<std::size_t>(decimal_digits(count)));
}

BlankRunPlan plan_blank_run(const BlankRun& run, std::span<const bool> changed,
                            const RowMoveCost& move_cost) {
  const int columns = static_cast<int>(changed.size());
  auto is_changed = [&changed](int column) {
    return changed[static_cast<std::size_t>(column - 1)];
  };
  const int first = run.first;
  const int last = run.last;
  // The row's next change after the run, where the cursor goes next.
  int next = last + 1;
  while (next <= columns && !is_changed(next)) ++next;
  const int count = last - first + 1;
  // Where erasing is ruled out the maximum loses both comparisons below; no move is added to it,
  // as the sum would wrap.
  const std::size_t erase_all =
      run.can_erase ? (run.to_line_end ? esc::EL_to_end.size() : erase_cells_cost(count)) +
                          move_cost(first, next)
                    : std::numeric_limits<std::size_t>::max();
  const std::size_t write_all = static_cast<std::size_t>(count) + move_cost(last + 1, next);

  // Stretch by stretch: each stretch of changed cells erased or written,
  // as is cheaper with the move on to the next stretch (or the next change).
  std::size_t by_stretches = 0;
  int at = first;
  int first_stretch_end = first;
  bool erase_first_stretch = false;
  // With 3, 4, 8 and 9 changed in a run 3..9, the first stretch is 3..4 and its target 8, reached
  // from 3 after an erase or from 5 after a write.
  for (int start = first; start <= last;) {
    int end = start;
    while (end < last && is_changed(end + 1)) ++end;
    int following = end + 1;
    while (following <= last && !is_changed(following)) ++following;
    const int target = following > last ? next : following;
    const int length = end - start + 1;
    by_stretches += move_cost(at, start);
    const bool erase = run.can_erase && erase_cells_cost(length) + move_cost(start, target) <
                                            static_cast<std::size_t>(length) +
                                                move_cost(end + 1, target);
    // The move onward only sways the choice above; it is added once, from `at`, on the next pass
    // or after the loop.
    by_stretches += erase ? erase_cells_cost(length) : static_cast<std::size_t>(length);
    at = erase ? start : end + 1;
    if (start == first) {
      first_stretch_end = end;
      erase_first_stretch = erase;
    }
    start = following;
  }
  by_stretches += move_cost(at, next);

  if (by_stretches < erase_all && by_stretches < write_all)
    return {erase_first_stretch ? BlankWay::erase : BlankWay::write, first_stretch_end};
  if (write_all <= erase_all) return {BlankWay::write, last};
  return {run.to_line_end ? BlankWay::erase_to_line_end : BlankWay::erase, last};
}

}  // namespace tally
