#pragma once
// Text that tests build their expectations from, and read back from the
// screen model.

#include <cstddef>
#include <string>

#include "console/screen_model.h"

namespace briskole::testing {

// `n` blanks.
inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The bytes of row `row` of the screen model, trailing blanks dropped.
inline std::string rowText(const ScreenModel& screen, int row) {
  std::string text;
  for (int col = 1; col <= ScreenModel::kCols; ++col) text += static_cast<char>(screen.cell(row, col).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace briskole::testing
