#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace briskole {
namespace {

std::string rowText(const ScreenModel& m, int row) {
  std::string out;
  for (int c = 1; c <= ScreenModel::kCols; ++c) out += static_cast<char>(m.cell(row, c).ch);
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

TEST(ScreenModel, TextLongerThanTheRestOfTheRowStartsOnTheNextRow) {
  ScreenModel m;
  m.clear();
  m.moveCursor(3, 75);
  m.print("abcdefgh", false);
  EXPECT_EQ(rowText(m, 3), "");
  EXPECT_EQ(rowText(m, 4), "abcdefgh");
  EXPECT_EQ(m.cursorRow(), 4);
  EXPECT_EQ(m.cursorCol(), 9);
}

TEST(ScreenModel, TextThatFitsStaysOnTheRow) {
  ScreenModel m;
  m.clear();
  m.moveCursor(3, 75);
  m.print("abcdef", true);
  EXPECT_EQ(rowText(m, 3).substr(74), "abcdef");
  EXPECT_EQ(m.cursorRow(), 4);  // a full row and a line end make one new row
  EXPECT_EQ(m.cursorCol(), 1);
}

TEST(ScreenModel, LongTextFromColumnOneWraps) {
  ScreenModel m;
  m.clear();
  m.print(std::string(85, 'x'), true);
  EXPECT_EQ(rowText(m, 1), std::string(80, 'x'));
  EXPECT_EQ(rowText(m, 2), "xxxxx");
  EXPECT_EQ(m.cursorRow(), 3);
}

TEST(ScreenModel, LineEndOnRow24ScrollsRowsOneTo24) {
  ScreenModel m;
  m.clear();
  m.moveCursor(1, 1);
  m.print("top", true);
  m.putCell(25, 1, 'Z', 0x07);
  m.moveCursor(24, 1);
  m.setColour(15, 1);
  m.print("last", true);
  EXPECT_EQ(rowText(m, 1), "");  // "top" scrolled away
  EXPECT_EQ(rowText(m, 23), "last");
  EXPECT_EQ(rowText(m, 24), "");
  EXPECT_EQ(m.cell(24, 1).attr, 0x1F);  // the freed row takes the current colours
  EXPECT_EQ(rowText(m, 25), "Z");       // row 25 never scrolls
  EXPECT_EQ(m.cursorRow(), 24);
  EXPECT_EQ(m.cursorCol(), 1);
}

TEST(ScreenModel, LineEndOnRow25StaysOnRow25) {
  ScreenModel m;
  m.clear();
  m.moveCursor(1, 1);
  m.print("top", true);
  m.moveCursor(25, 1);
  m.print("bottom", true);
  EXPECT_EQ(rowText(m, 1), "top");
  EXPECT_EQ(rowText(m, 25), "bottom");
  EXPECT_EQ(m.cursorRow(), 25);
  EXPECT_EQ(m.cursorCol(), 1);
}

TEST(ScreenModel, EmptyLineEnds) {
  ScreenModel m;
  m.clear();
  m.print("", true);
  EXPECT_EQ(m.cursorRow(), 2);
  m.print("ab", false);
  m.print("", true);
  EXPECT_EQ(m.cursorRow(), 3);
  EXPECT_EQ(rowText(m, 2), "ab");
}

TEST(ScreenModel, PutCellLeavesCursorAndColoursAlone) {
  ScreenModel m;
  m.setColour(14, 1);
  m.moveCursor(5, 6);
  m.putCell(10, 20, 0xB0, 0x0D);
  m.putCell(26, 1, 'x', 0x07);  // off the screen: ignored
  EXPECT_EQ(m.cell(10, 20), (Cell{0xB0, 0x0D}));
  EXPECT_EQ(m.cursorRow(), 5);
  EXPECT_EQ(m.cursorCol(), 6);
  EXPECT_EQ(m.attribute(), 0x1E);
}

TEST(ScreenModel, ColoursAndClear) {
  ScreenModel m;
  EXPECT_EQ(m.attribute(), 0x07);
  m.setColour(12, 0);
  m.setColour(9);  // one argument keeps the background
  m.setColour(9, 4);
  EXPECT_EQ(m.attribute(), 0x49);
  m.setColour(7);
  EXPECT_EQ(m.attribute(), 0x47);
  m.setColour(16 + 2);  // 16 and up blink
  EXPECT_EQ(m.attribute(), 0xC2);
  m.moveCursor(9, 9);
  m.clear();
  EXPECT_EQ(m.cell(25, 80), (Cell{' ', 0xC2}));
  EXPECT_EQ(m.cursorRow(), 1);
  EXPECT_EQ(m.cursorCol(), 1);
}

}  // namespace
}  // namespace briskole
