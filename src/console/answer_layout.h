#pragma once
// Where the bytes of an answer land on the 80x25 screen. An answer starts
// at the cursor and runs on across rows past column 80; one that starts
// above row 25 never reaches it: rows 1-24 are pushed up instead, and the
// answer's start moves up with them.

#include <cstddef>

namespace briskole {

struct CellPosition {
  int row;
  int col;
  bool operator==(const CellPosition&) const = default;
};

class AnswerLayout {
 public:
  // Column 81 stands for a full row: the answer then starts on the next.
  AnswerLayout(int startRow, int startCol) : startRow_(startRow), startCol_(startCol) {}

  CellPosition start() const { return {startRow_, startCol_}; }
  // The cell of byte `index` of the answer; index == size is the cell after it.
  CellPosition cellOf(std::size_t index) const;
  // The number of times rows 1-24 must scroll up so that byte `index` stays
  // above row 25; the start moves up as many rows.
  int pushUpFor(std::size_t index);

 private:
  int startRow_;
  int startCol_;
};

}  // namespace briskole
