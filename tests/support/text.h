#pragma once
// Text that tests build their expectations from, and read back from the
// screen model.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/screen_model.h"

namespace briskole::testing {

// `text` with each `from` replaced by `to`.
inline std::string replacedAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// `n` blanks.
inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The bytes of row `row` of the screen model, trailing blanks dropped.
inline std::string rowText(const ScreenModel& screen, int row) {
  std::string text;
  for (int col = 1; col <= ScreenModel::kCols; ++col) text += static_cast<char>(screen.cell(row, col).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace briskole::testing
