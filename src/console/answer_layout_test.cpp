/*
 * Runs a table of answer starts and byte indexes through AnswerLayout and compares the pushes, the
 * cell and the moved start. Each case has its own layout, and pushUpFor is called first because it
 * changes the start that cellOf counts from.
 */
#include "console/answer_layout.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(AnswerLayout, Table) {
  struct Case {
    const char* name;
    CellPosition start;
    std::size_t index;
    // From row 23, column 60, byte 255 is 59 + 255 = 314 cells past the start of that row: row 26,
    // column 75, so two pushes bring it to row 24.
    int pushes;
    CellPosition cell;   // of `index`, after the push-up
    CellPosition after;  // the start, after the push-up
  } cases[] = {
      {"first byte", {8, 47}, 0, 0, {8, 47}, {8, 47}},
      {"last column", {8, 47}, 33, 0, {8, 80}, {8, 47}},
      {"past column 80", {8, 47}, 34, 0, {9, 1}, {8, 47}},
      {"two rows on", {8, 47}, 194, 0, {11, 1}, {8, 47}},
      {"a full row starts the next", {8, 81}, 0, 0, {9, 1}, {8, 81}},
      {"row 24 fits", {24, 70}, 10, 0, {24, 80}, {24, 70}},
      {"row 25 pushes up one", {24, 70}, 11, 1, {24, 1}, {23, 70}},
      {"255 bytes from row 23", {23, 60}, 255, 2, {24, 75}, {21, 60}},
      {"row 25 itself never scrolls", {25, 1}, 100, 0, {26, 21}, {25, 1}},
  };
  for (const auto& c : cases) {
    AnswerLayout layout(c.start.row, c.start.col);
    EXPECT_EQ(layout.pushUpFor(c.index), c.pushes) << c.name;
    EXPECT_EQ(layout.cellOf(c.index), c.cell) << c.name;
    EXPECT_EQ(layout.start(), c.after) << c.name;
    EXPECT_EQ(layout.pushUpFor(c.index), 0) << c.name << ": pushed once only";
  }
}

}  // namespace
}  // namespace briskole
