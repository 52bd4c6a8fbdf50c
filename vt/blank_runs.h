// The pricing of a run of changed blanks: whether a row's blanks that must
// change (all in one look: one background, one blink) reach the terminal
// erased at once, written as spaces, or stretch by stretch with moves over
// the unchanged blanks between, whichever costs the fewest bytes together
// with the move to the row's next change.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace tally {

// A run of blanks in one look on a row, the cursor on its first changed
// cell with the pen set for it.
struct BlankRun {
  int first = 1;  // the first changed blank (columns from 1)
  int last = 1;   // the last changed blank of the run: those between are
                  // changed or already look the same
  bool can_erase = true;     // erases paint in the pen's background (bce)
  bool to_line_end = false;  // an erase to the end of the line may be used:
                             // the run goes on to the row's end, beyond
                             // which nothing would be erased wrongly
};

// What to send now. write: the cells first..last written as spaces;
// erase: ECH of first..last; erase_to_line_end: EL from first on. The
// cells after `last` come round again in the row's own walk.
enum class BlankWay { write, erase, erase_to_line_end };
struct BlankRunPlan {
  BlankWay way = BlankWay::write;
  int last = 1;
  friend bool operator==(const BlankRunPlan&, const BlankRunPlan&) = default;
};

// The price of a cursor move along the row from one column to another: a
// `from` beyond the row's last column is a cursor whose column is not known
// (after a write in the last column), a `to` beyond it a move not made
// (nothing more changes on the row), which costs nothing.
using RowMoveCost = std::function<std::size_t(int from, int to)>;

// The bytes of ECH for count cells (its count of 1 left out).
std::size_t erase_cells_cost(int count);

// changed: the row's cells, changed[column - 1], true where the terminal's
// cell must change. Whole run erased (ECH, or EL when allowed), whole run
// written, or its first stretch of changed cells alone (erased or written,
// as cheaper with the move to what follows), by the lowest total; on a tie
// stretches lose to either whole way, and writing wins over erasing.
BlankRunPlan plan_blank_run(const BlankRun& run, std::span<const bool> changed,
                            const RowMoveCost& move_cost);

}  // namespace tally
