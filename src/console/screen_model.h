#pragma once
// The 80x25 text screen as the program sees it: character cells with
// attributes, a cursor and the current colours. Rows and columns count from 1.

#include <array>
#include <cstdint>
#include <string_view>

namespace briskole {

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  // Rows 1-24 scroll; row 25 stays where it is, as on the PC screen.
  static constexpr int kScrollRows = 24;

  // Every cell a blank in light grey on black, the cursor at 1,1 and the
  // colours `attribute` (light grey on black unless given).
  ScreenModel() = default;
  explicit ScreenModel(unsigned char attribute) : attr_(attribute) {}

  const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
  // Stores one cell; cursor and colours stay. Cells outside the screen are ignored.
  void putCell(int row, int col, unsigned char ch, unsigned char attr) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    cells_[index(row, col)] = Cell{ch, attr};
  }
  // Stores `cell` in every cell from (fromRow, fromCol) to (toRow, toCol)
  // as they are read, row by row; both are on the screen, the first not
  // after the last.
  void fill(int fromRow, int fromCol, int toRow, int toCol, Cell cell);
  // Stores the glyphs `bytes` in `attr` from column `col` of `row` on,
  // those of them on the screen.
  void putRow(int row, int col, std::string_view bytes, unsigned char attr);

  // Colours: foreground 0-15 (16-31 also sets blink), background 0-7.
  void setColour(int foreground);
  void setColour(int foreground, int background);
  unsigned char attribute() const { return attr_; }
  // The colours `attribute` becomes by those two.
  static unsigned char colouredBy(unsigned char attribute, int foreground);
  static unsigned char colouredBy(unsigned char attribute, int foreground, int background);

  void clear();
  void moveCursor(int row, int col);
  int cursorRow() const { return row_; }
  // 81 means the row is full and the next byte goes to the next row.
  int cursorCol() const { return col_; }

  // Writes `text` at the cursor in the current colours. Text longer than the
  // rest of the row starts on the next row, unless the cursor is in column 1;
  // text longer than a row goes on in column 1 of the next. With `endLine`,
  // a line end follows.
  void print(std::string_view text, bool endLine);
  // Writes one byte at the cursor in the current colours and advances; a
  // byte after column 80 goes to column 1 of the next row first.
  void writeByte(unsigned char b);
  // Moves to column 1 of the next row; on row 24 scrolls rows 1-24 instead,
  // and on row 25 stays on row 25.
  void lineEnd();
  // Scrolls rows 1-24 up by one; row 24 is filled with blanks in the current colours.
  void scrollUp();

 private:
  static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }

  // Every cell a blank in light grey on black; copied whole, which costs
  // less than a fill cell by cell.
  static const std::array<Cell, kRows * kCols> kBlankCells;

  std::array<Cell, kRows * kCols> cells_ = kBlankCells;
  unsigned char attr_ = 0x07;
  int row_ = 1;
  int col_ = 1;
};

}  // namespace briskole
