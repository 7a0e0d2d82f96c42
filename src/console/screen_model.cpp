/*
 * Keeps the text screen in memory as one row-by-row array of cells, with a cursor and a current
 * attribute. print() passes each byte to writeByte(), which stores it and calls lineEnd() when the
 * row is already full; lineEnd() calls scrollUp() on row 24. fill() and putRow() write cells
 * directly, leaving cursor and colours alone.
 */
#include "console/screen_model.h"

#include <algorithm>
#include <cstring>

namespace briskole {

// Made by the compiler, so that a screen made before main finds it filled.
constinit const std::array<Cell, ScreenModel::kRows * ScreenModel::kCols> ScreenModel::kBlankCells{};

void ScreenModel::fill(int fromRow, int fromCol, int toRow, int toCol, Cell cell) {
  // The first cell, then twice as many cells copied each time.
  Cell* at = &cells_[index(fromRow, fromCol)];
  std::size_t size = static_cast<std::size_t>(index(toRow, toCol) - index(fromRow, fromCol) + 1);
  at[0] = cell;
  // Five cells take copies of 1, 2 and 1; source and target never overlap, as memcpy requires.
  for (std::size_t done = 1; done < size; done *= 2) {
    std::memcpy(at + done, at, std::min(done, size - done) * sizeof(Cell));
  }
}

void ScreenModel::putRow(int row, int col, std::string_view bytes, unsigned char attr) {
  if (row < 1 || row > kRows || col > kCols) return;
  if (col < 1) {
    // With `col` -1, the two bytes for columns -1 and 0 are dropped.
    bytes.remove_prefix(std::min(bytes.size(), static_cast<std::size_t>(1 - col)));
    col = 1;
  }
  bytes = bytes.substr(0, static_cast<std::size_t>(kCols + 1 - col));
  Cell* at = &cells_[index(row, col)];
  for (unsigned char b : bytes) *at++ = Cell{b, attr};
}

unsigned char ScreenModel::colouredBy(unsigned char attribute, int foreground) {
  // Blink is set anew each time, so a foreground below 16 clears it: 1Fh with foreground 20 gives
  // 94h.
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
  // Copying forwards is right for this overlap, since the target lies before the source.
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
  // The wrap waits for the next byte, so filling row 24 to column 80 does not scroll yet.
  if (col_ > kCols) lineEnd();
  cells_[index(row_, col_)] = Cell{b, attr_};
  ++col_;
}

void ScreenModel::print(std::string_view text, bool endLine) {
  // At column 71 ten bytes still fit; eleven start a new row.
  if (col_ != 1 && text.size() > static_cast<std::size_t>(kCols + 1 - col_)) lineEnd();
  for (unsigned char b : text) writeByte(b);
  if (endLine) lineEnd();
}

}  // namespace briskole
