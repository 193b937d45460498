// Which cells of the screen model changed since a console last showed it, as runs of a
// row: what a console that takes cells (the Windows console) is sent at a present.
#pragma once

#include <array>
#include <vector>

#include "console/screen.h"

namespace quilbex::console {

using ShownCells = std::array<Cell, kColumns * kRows>;

struct ChangedRun {
  int row;           // 1-based
  int first_column;  // 1-based, inclusive
  int last_column;
  bool operator==(const ChangedRun&) const = default;
};

// The runs, row by row, within the top-left `columns` x `rows` (clamped to 80x25) that
// differ between `shown` and `screen` (every cell there when `everything`); `shown` then
// holds what the console shows. One run a row, from its first to its last change: one
// call of the console a row costs more than the unchanged cells between.
std::vector<ChangedRun> TakeChangedRuns(ShownCells& shown, const Screen& screen, int columns,
                                        int rows, bool everything);

}  // namespace quilbex::console
