/*
 * Compares the model with a remembered copy of what was shown, and returns at most one run per
 * row. Reporting a run also records its cells as shown, so the caller has to draw every run it
 * gets.
 */
#include "console/screen_diff.h"

#include <algorithm>

namespace briskole {

std::vector<CellRun> ScreenDiff::changes(const ScreenModel& model, int rows, int cols) {
  // A terminal that changed its size has moved or dropped what it showed.
  if (rows != lastRows_ || cols != lastCols_) valid_ = false;
  lastRows_ = rows;
  lastCols_ = cols;
  const int drawRows = std::min(rows, ScreenModel::kRows);
  const int drawCols = std::min(cols, ScreenModel::kCols);
  std::vector<CellRun> runs;
  for (int row = 1; row <= drawRows; ++row) {
    int first = 0, last = 0;
    for (int col = 1; col <= drawCols; ++col) {
      if (valid_) {
        const Cell& cell = model.cell(row, col);
        const ShownCell& shown = shown_[(row - 1) * ScreenModel::kCols + (col - 1)];
        if (cell.ch == shown.ch && cell.attr == shown.attr) continue;
      }
      if (first == 0) first = col;
      last = col;
    }
    if (first == 0) continue;
    for (int col = first; col <= last; ++col) {
      const Cell& cell = model.cell(row, col);
      shown_[(row - 1) * ScreenModel::kCols + (col - 1)] = {cell.ch, cell.attr};
    }
    runs.push_back({row, first, last});
  }
  // Cells beyond the drawn area may still be unwritten; reaching them takes another size, which
  // clears valid_ first.
  valid_ = true;
  return runs;
}

}  // namespace briskole
