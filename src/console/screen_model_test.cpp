/*
 * Checks the screen model through its public calls: where printed text lands, when rows scroll,
 * and how the colours combine into an attribute byte. The printing test prepares a marked screen
 * for each row of its table, then compares all 25 rows, the cursor and one cell's attribute. The
 * other tests cover single cells, colours and clearing.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/text.h"

namespace briskole {
namespace {

using testing::rowText;

TEST(ScreenModel, PrintWrapsAndLineEndsScrollRowsOneTo24) {
  struct Print {
    std::string text;
    bool endLine;
  };
  struct Case {
    const char* name;
    int row, col;  // the cursor before the first print
    std::vector<Print> prints;
    std::map<int, std::string> rows;  // every other row stays blank
    int cursorRow, cursorCol;
    unsigned char row24Attr;  // a freed row 24 takes the current colours
  } cases[] = {
      {"text longer than the rest of the row starts on the next", 3, 75, {{"abcdefgh", false}},
       {{1, "top"}, {4, "abcdefgh"}, {25, "Z"}}, 4, 9, 0x07},
      {"text that fits stays; a full row and a line end make one new row", 3, 75, {{"abcdef", true}},
       {{1, "top"}, {3, std::string(74, ' ') + "abcdef"}, {25, "Z"}}, 4, 1, 0x07},
      {"long text from column 1 wraps", 2, 1, {{std::string(85, 'x'), true}},
       {{1, "top"}, {2, std::string(80, 'x')}, {3, "xxxxx"}, {25, "Z"}}, 4, 1, 0x07},
      {"empty line ends", 2, 1, {{"", true}, {"ab", false}, {"", true}}, {{1, "top"}, {3, "ab"}, {25, "Z"}}, 4, 1,
       0x07},
      {"a line end on row 24 scrolls rows 1-24", 24, 1, {{"last", true}}, {{23, "last"}, {25, "Z"}}, 24, 1, 0x1F},
      {"a line end on row 25 stays on row 25", 25, 1, {{"bottom", true}}, {{1, "top"}, {25, "bottom"}}, 25, 1,
       0x07},
  };
  for (const auto& c : cases) {
    ScreenModel m;
    m.clear();
    // The marks on rows 1 and 25 show what scrolled: a line end on row 24 pushes "top" off the
    // screen, while Z has to stay.
    for (int i = 0; i < 3; ++i) m.putCell(1, 1 + i, "top"[i], 0x07);
    m.putCell(25, 1, 'Z', 0x07);
    // Set after clear, so untouched cells keep 0x07 and a row freed by scrolling stands out with
    // 0x1F.
    m.setColour(15, 1);
    m.moveCursor(c.row, c.col);
    for (const Print& p : c.prints) m.print(p.text, p.endLine);
    for (int row = 1; row <= ScreenModel::kRows; ++row) {
      auto want = c.rows.find(row);
      // A row not in the map must be blank, so text that lands on a wrong row as well is caught.
      EXPECT_EQ(rowText(m, row), want == c.rows.end() ? "" : want->second) << c.name << ", row " << row;
    }
    EXPECT_EQ(m.cursorRow(), c.cursorRow) << c.name;
    EXPECT_EQ(m.cursorCol(), c.cursorCol) << c.name;
    // Column 80 of row 24 is not printed on in these cases, so its attribute changes only when
    // scrolling refills the row.
    EXPECT_EQ(m.cell(24, 80).attr, c.row24Attr) << c.name;
  }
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
  // From 0x47 the background 0x40 stays, 18 adds the blink bit 0x80 and leaves foreground 2: 0xC2.
  EXPECT_EQ(m.attribute(), 0xC2);
  m.moveCursor(9, 9);
  m.clear();
  // The last cell shows that clear also reaches row 25, which scrolling leaves alone.
  EXPECT_EQ(m.cell(25, 80), (Cell{' ', 0xC2}));
  EXPECT_EQ(m.cursorRow(), 1);
  EXPECT_EQ(m.cursorCol(), 1);
}

}  // namespace
}  // namespace briskole
