#include "console/answer_layout.h"

#include "console/screen_model.h"

namespace briskole {

CellPosition AnswerLayout::cellOf(std::size_t index) const {
  std::size_t linear = static_cast<std::size_t>(startCol_ - 1) + index;
  return {startRow_ + static_cast<int>(linear / ScreenModel::kCols),
          static_cast<int>(linear % ScreenModel::kCols) + 1};
}

int AnswerLayout::pushUpFor(std::size_t index) {
  int pushes = 0;
  // An answer typed on row 25 itself has nothing to push: that row never scrolls.
  while (startRow_ > 1 && startRow_ <= ScreenModel::kScrollRows && cellOf(index).row > ScreenModel::kScrollRows) {
    --startRow_;
    ++pushes;
  }
  return pushes;
}

}  // namespace briskole
