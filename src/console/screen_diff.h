#pragma once
// What a terminal shows, cell by cell, and the runs of cells in which the
// screen model differs from it: the one comparison every terminal draws from.

#include <array>
#include <vector>

#include "console/screen_model.h"

namespace briskole {

// Cells `first` to `last` (1-based, both included) of `row`.
struct CellRun {
  int row;
  int first;
  int last;
  bool operator==(const CellRun&) const = default;
};

class ScreenDiff {
 public:
  // For each row of the top-left `rows` x `cols` (at most 80x25), the run
  // from its first to its last cell that differs from what was shown, top
  // to bottom; from now on those cells count as shown. Every cell counts as
  // changed when nothing is known of what is shown: at first, after
  // forget(), and when the size differs from the last call's.
  std::vector<CellRun> changes(const ScreenModel& model, int rows, int cols);
  // What the terminal shows is not known any more (it was drawn over).
  void forget() { valid_ = false; }

 private:
  // What was shown; read only while valid_, and written whole for the
  // rows and columns drawn before valid_ is set, so not filled at the start.
  struct ShownCell {
    unsigned char ch;
    unsigned char attr;
  };
  std::array<ShownCell, ScreenModel::kRows * ScreenModel::kCols> shown_;
  bool valid_ = false;
  int lastRows_ = 0;
  int lastCols_ = 0;
};

}  // namespace briskole
