/*
 * Keeps the cells, cursor and colours of the text screen. print decides where text starts and
 * hands each byte to writeByte, which wraps through lineEnd, which in turn scrolls when on row 24.
 * Wrapping is put off: a full row leaves the cursor at column 81 until another byte or a line end
 * comes.
 */
#include "console/screen_model.h"

#include <algorithm>

namespace briskole {

// Made by the compiler, so that a screen made before main finds it filled.
constinit const std::array<Cell, ScreenModel::kRows * ScreenModel::kCols> ScreenModel::kBlankCells{};

void ScreenModel::putCell(int row, int col, unsigned char ch, unsigned char attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[index(row, col)] = Cell{ch, attr};
}

unsigned char ScreenModel::colouredBy(unsigned char attribute, int foreground) {
  int blink = (foreground & 0x10) ? 0x80 : 0;
  return static_cast<unsigned char>((attribute & 0x70) | blink | (foreground & 0x0F));
}

unsigned char ScreenModel::colouredBy(unsigned char attribute, int foreground, int background) {
  return static_cast<unsigned char>((colouredBy(attribute, foreground) & 0x8F) | ((background & 0x07) << 4));
}

void ScreenModel::setColour(int foreground) { attr_ = colouredBy(attr_, foreground); }

void ScreenModel::setColour(int foreground, int background) { attr_ = colouredBy(attr_, foreground, background); }

void ScreenModel::clear() {
  cells_.fill(Cell{' ', attr_});
  row_ = 1;
  col_ = 1;
}

void ScreenModel::moveCursor(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
}

void ScreenModel::scrollUp() {
  // Copying forwards is right for this overlap, as the target lies before the source.
  std::copy(cells_.begin() + kCols, cells_.begin() + kScrollRows * kCols, cells_.begin());
  std::fill(cells_.begin() + (kScrollRows - 1) * kCols, cells_.begin() + kScrollRows * kCols, Cell{' ', attr_});
}

// Row 25 never scrolls: a line end there stays on row 25.
void ScreenModel::lineEnd() {
  if (row_ == kScrollRows) {
    scrollUp();
  } else if (row_ < kRows) {
    ++row_;
  }
  col_ = 1;
}

void ScreenModel::writeByte(unsigned char b) {
  if (col_ > kCols) lineEnd();
  cells_[index(row_, col_)] = Cell{b, attr_};
  ++col_;
}

void ScreenModel::print(std::string_view text, bool endLine) {
  // From column 75 there is room for 81 - 75 = 6 bytes: six stay on the row, seven start on the
  // next.
  if (col_ != 1 && text.size() > static_cast<std::size_t>(kCols + 1 - col_)) lineEnd();
  for (unsigned char b : text) writeByte(b);
  if (endLine) lineEnd();
}

}  // namespace briskole
