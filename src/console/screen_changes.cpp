// The changed runs of the screen model.
#include "console/screen_changes.h"

#include <algorithm>

namespace quilbex::console {

std::vector<ChangedRun> TakeChangedRuns(ShownCells& shown, const Screen& screen, int columns,
                                        int rows, bool everything) {
  columns = std::clamp(columns, 0, kColumns);
  rows = std::clamp(rows, 0, kRows);
  std::vector<ChangedRun> runs;
  for (int row = 1; row <= rows; ++row) {
    // Columns count from 1, so 0 marks a row with no change found yet.
    int first = 0;
    int last = 0;
    for (int column = 1; column <= columns; ++column) {
      Cell cell = screen.At(column, row);
      // The stride stays kColumns even when `columns` is smaller, matching the layout of `shown`;
      // cells outside the clamped area keep their old record.
      Cell& was = shown[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
      if (!everything && was == cell) continue;
      was = cell;
      if (first == 0) first = column;
      // Changes at columns 3 and 10 alone give one run, 3 to 10.
      last = column;
    }
    if (first != 0) runs.push_back({row, first, last});
  }
  return runs;
}

}  // namespace quilbex::console
