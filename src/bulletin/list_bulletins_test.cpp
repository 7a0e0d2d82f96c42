/*
 * Checks the last-callers list from the cells of one caller up to the three finished files. Cells
 * and columns are compared as text rows and the ASCII file as whole lines. The ANSI file is played
 * into an AnsiScreen and read back by row and column, and the RIPscrip file is held against a
 * scene put together by ripScene. Two figures run through the tests: the 67 cells inside the frame
 * and the limit of 15 callers.
 */
#include "bulletin/list_bulletins.h"

#include <gtest/gtest.h>

#include "config/own_settings.h"
#include "support/ansi_screen.h"
#include "support/callers.h"
#include "support/rip_scene.h"
#include "support/text.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Numbers the callers from 1000, so a number tells its place in the list: the 15th is 1,014, and
// 1,015 must not be shown.
std::vector<CallerFields> many(std::size_t n) {
  std::vector<CallerFields> callers;
  for (std::size_t i = 0; i < n; ++i) {
    CallerFields f = johnQPublic();
    f.callerNumber = static_cast<std::int32_t>(1000 + i);
    callers.push_back(f);
  }
  return callers;
}

TEST(ListCells, EachFieldCutToItsColumn) {
  // In the hostile caller's name one question mark is written with a backslash, because two of
  // them before an exclamation mark could be read as a trigraph.
  struct Case {
    const char* name;
    CallerFields caller;
    ListCells cells;
  } cases[] = {
      {"a typical caller", johnQPublic(), {" 12,345", "JOHN Q PUBLIC", "Springfield, USA", "14,400", "21:34", "Yep!"}},
      {"an empty record", emptyCaller("My BBS"), {"      0", "", "", "     0", "", "Nope"}},
      {"the longest texts; the speed beyond its mask keeps its %, the caller number widens its column",
       longestCaller("My BBS"),
       {"2,147,483,647", std::string(19, 'N'), std::string(16, 'L'), "%1.000", "12:34:56", "Nope"}},
      {"control bytes and pipes shown as ?", hostileCaller("My BBS"),
       {"     -5", "?[2J?\?!?1K?\\ X", "???c0F?", "  -300", "??[5m\\", "Nope"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listCells(c.caller), c.cells);
  }
}

// The caller-number column is as wide as the widest number shown, and the
// name's gives up as much, so the row keeps its width.
TEST(ListColumns, TheCallerNumberIsNeverCut) {
  struct Case {
    // An empty list keeps the standard widths. In the fourth case the first caller is not the
    // widest, so its 5 must be padded to the nine characters of 1,799,000.
    std::vector<std::int32_t> numbers;
    std::string widest;  // as shown
    std::string row;     // the first caller's row, up to the name
  } cases[] = {
      {{}, "", ""},
      {{999999, 5}, "999,999", " 999,999 JOHN"},
      {{-999999}, "-999,999", " -999,999 JOHN"},
      {{5, 1799000}, "1,799,000", "         5 JOHN"},
      {{-2147483647 - 1}, "-2,147,483,648", " -2,147,483,648 JOHN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widest);
    std::vector<ListCells> callers;
    for (std::int32_t number : c.numbers) {
      CallerFields caller = johnQPublic();
      caller.callerNumber = number;
      callers.push_back(listCells(caller));
    }
    std::vector<ListColumn> columns = listColumns(kLastCallersList, callers);
    // For -2,147,483,648 the width is 14, so the name starts at 16 and keeps 12 of its 19 cells.
    int width = std::max<int>(7, static_cast<int>(c.widest.size()));
    EXPECT_EQ(columns[0].width, width);
    EXPECT_EQ(columns[1].offset, width + 2);
    // The name's right edge stays at 9 + 19 = 28, which is why the columns after it do not move.
    EXPECT_EQ(columns[1].offset + columns[1].width, kListColumns[1].offset + kListColumns[1].width);
    for (std::size_t i = 2; i < columns.size(); ++i) EXPECT_EQ(columns[i].offset, kListColumns[i].offset);
    // The heading is right-aligned like the numbers: one blank for the margin and one for each
    // cell the column gained, width - 6 in all.
    EXPECT_EQ(listRow(listHeadings(kListColumns), columns).substr(0, columns[1].offset + 4),
              std::string(static_cast<std::size_t>(width - 6), ' ') + "Caller# Name");
    if (callers.empty()) continue;
    std::string row = listRow(callers[0], columns);
    EXPECT_EQ(row.size(), static_cast<std::size_t>(kListRowWidth));
    EXPECT_EQ(row.substr(0, c.row.size()), c.row);
    // One of the rows must hold the widest number whole, with a blank on either side; a cut number
    // would not be found.
    bool found = false;
    for (const ListCells& cells : callers) {
      found = found || listRow(cells, columns).find(" " + c.widest + " ") != std::string::npos;
    }
    EXPECT_TRUE(found);
  }
  // Only the callers shown count.
  std::vector<CallerFields> callers = many(kListCountMax);
  // This caller comes one past the limit. Its 123,456,789 would widen the column to 11 if it were
  // counted.
  callers.push_back(johnQPublic());
  callers.back().callerNumber = 123456789;
  EXPECT_EQ(listColumns(kLastCallersList, listCellsOf(callers))[0].width, 7);
}

TEST(ListRow, CellsAtTheirColumns) {
  EXPECT_EQ(listRow(listHeadings(kListColumns), kListColumns), " Caller# Name" + blanks(15) + " From" + blanks(12) + "   Baud Time" + blanks(4) +
                                         " New? ");
  EXPECT_EQ(listRow(listCells(johnQPublic()), kListColumns),
            "  12,345 JOHN Q PUBLIC" + blanks(6) + " Springfield, USA 14,400 21:34    Yep! ");
  // The row cuts an overlong cell itself: seven characters are kept, and margin, cell and 59
  // blanks make up the 67.
  EXPECT_EQ(listRow(ListCells{"too long for seven", "", "", "", "", ""}, kListColumns), " too lon" + blanks(59));
}

// Five blanks, a corner, 67 line cells and a corner end the line at column 74.
const std::string kTop = "     \xD6" + std::string(67, '\xC4') + "\xB7\r\n";
// The title has 19 characters, so 24 blanks on either side fill the 67 cells.
const std::string kTitle = "     \xBA" + blanks(24) + "The Last Callers To" + blanks(24) + "\xBA\r\n";
const std::string kSeparator = "     \xC7" + std::string(67, '\xC4') + "\xB6\r\n";
const std::string kHeadings =
    "     \xBA Caller# Name" + blanks(15) + " From" + blanks(12) + "   Baud Time" + blanks(4) + " New? \xBA\r\n";
const std::string kBottom = "     \xD3" + std::string(67, '\xC4') + "\xBD\r\n";
const std::string kCredit = "     Created by - BRISKOLE v1.20 - by\xFFKestrune\r\n";

TEST(AsciiList, NewestFirstInTheFrame) {
  // A small y asks for the pause too, so the file ends with the pause code. The board's name
  // leaves 61 blanks, and the odd one goes to the right.
  Settings s{"My BBS", "", "", "y"};
  std::string expected = "%CL\r\n" + kTop + kTitle + "     \xBA" + blanks(30) + "My BBS" + blanks(31) + "\xBA\r\n" +
                         kSeparator + kHeadings + "     \xBA  12,345 JOHN Q PUBLIC" + blanks(6) +
                         " Springfield, USA 14,400 21:34    Yep! \xBA\r\n" + "     \xBA       0 " + blanks(19) + " " +
                         blanks(16) + "      0 " + blanks(8) + " Nope \xBA\r\n" + kBottom + kCredit + "%PA\r\n";
  EXPECT_EQ(asciiList(s, {johnQPublic(), emptyCaller("My BBS")}), expected);
}

TEST(AsciiList, NoCallerYetAndNoPause) {
  // The word yes is not taken for a Y, so no pause code follows. The empty board name still gets
  // its row, blank.
  Settings s{"", "", "", "yes"};
  std::string expected = "%CL\r\n" + kTop + kTitle + "     \xBA" + blanks(67) + "\xBA\r\n" + kSeparator + kHeadings +
                         "     \xBA" + blanks(23) + "Nobody has called yet" + blanks(23) + "\xBA\r\n" + kBottom + kCredit;
  EXPECT_EQ(asciiList(s, std::vector<CallerFields>{}), expected);
}

TEST(AsciiList, EveryLineFitsTheScreen) {
  Settings s{std::string(80, 'B'), "", "", "Y"};
  std::string out = asciiList(s, std::vector<CallerFields>(20, longestCaller("My BBS")));
  std::size_t lines = 0;
  for (std::size_t start = 0, end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
    EXPECT_LE(end - start, 79u) << out.substr(start, end - start);
  }
  // Six lines up to the headings, 15 callers, then the frame's bottom, the credit and the pause
  // code make 24.
  EXPECT_EQ(lines, 24u);  // 15 callers, the pause code included: a 25-row screen does not scroll
}

// PC attributes as a caller's terminal shows them.
constexpr int kGreyOnRed = 0x47;
// The high digit is the background and the low one the glyph: 4Eh is yellow, 14, on red, 4.
constexpr int kYellowOnRed = 0x4E;
constexpr int kBrightRedOnRed = 0x4C;

// The text is given in code page 437, one byte a cell, so its size is also the number of cells to
// check. Blanks count as well: a cell in the wrong colour fails even when nothing is drawn in it.
void expectText(const AnsiScreen& screen, int row, int col, const std::string& text, int attribute) {
  EXPECT_EQ(screen.text(row, col, static_cast<int>(text.size())), utf8(text)) << row << "," << col;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    EXPECT_EQ(screen.at(row, col + i).pcAttribute(), attribute) << row << "," << col + i;
  }
}

// The credit, dark grey, its words apart by cursor moves as in the bulletin.
void expectCredit(const AnsiScreen& screen, int row) {
  EXPECT_EQ(screen.text(row, 4, 30), "- BRISKOLE v1.20 - By Kestrune") << row;
  for (int col = 4; col < 34; ++col) {
    // A cell the cursor moved over was not coloured by the credit, so the attribute is checked on
    // the glyphs alone.
    if (screen.at(row, col).ch != U' ') {
      EXPECT_EQ(screen.at(row, col).pcAttribute(), 0x08) << row << "," << col;
    }
  }
}

TEST(AnsiList, ATerminalShowsTheTable) {
  Settings s{"My BBS", "", "", ""};
  AnsiScreen screen;
  screen.playCp437(ansiList(s, {johnQPublic(), emptyCaller("My BBS")}));
  EXPECT_EQ(screen.scrolls(), 0);
  // The name is centred in the 71 columns from 4 to 74: (71 - 6) / 2 = 32, and 4 + 32 = 36.
  expectText(screen, 4, 36, "My BBS", 0x0D);
  // Headings on row 6, the newest caller on row 7, each in its column.
  expectText(screen, 6, 7, "Caller#", kGreyOnRed);
  // A column's offset plus 6 is its place on the screen: the name's 9 gives 15, and the last
  // column's 62 gives 68.
  expectText(screen, 6, 15, "Name" + blanks(15), kGreyOnRed);
  expectText(screen, 6, 68, "New?", kGreyOnRed);
  expectText(screen, 7, 7, " 12,345", kYellowOnRed);
  expectText(screen, 7, 15, "JOHN Q PUBLIC" + blanks(6), kYellowOnRed);
  expectText(screen, 7, 35, "Springfield, USA", kYellowOnRed);
  expectText(screen, 7, 52, "14,400", kYellowOnRed);
  expectText(screen, 7, 59, "21:34   ", kYellowOnRed);
  expectText(screen, 7, 68, "Yep!", kYellowOnRed);
  // The second caller given is the older one and goes a row below the first.
  expectText(screen, 8, 7, "      0", kYellowOnRed);
  expectText(screen, 8, 68, "Nope", kYellowOnRed);
  // The fill between the columns and the panel's frame.
  for (int col : {5, 6, 14, 34, 51, 58, 67, 72, 73}) expectText(screen, 7, col, "\xD8", kBrightRedOnRed);
  // The panel spans columns 4 to 74, and its bottom follows the last caller: two callers from row
  // 7 on put it on row 9.
  struct Corner {
    int row, col;
    const char* ch;
  } corners[] = {{5, 4, "\xD5"}, {5, 40, "\xD1"}, {5, 74, "\xB8"}, {6, 4, "\xC6"}, {8, 74, "\xB5"},
                 {9, 4, "\xD4"}, {9, 40, "\xCF"}, {9, 74, "\xBE"}};
  for (const Corner& c : corners) expectText(screen, c.row, c.col, c.ch, kBrightRedOnRed);
  expectCredit(screen, 10);
  // Green block letters on rows 1-3; nothing else above the panel.
  for (int row = 1; row <= 3; ++row) {
    int green = 0;
    for (int col = 1; col <= 80; ++col) {
      const ScreenCell& cell = screen.at(row, col);
      if (cell.written && cell.ch != U' ') {
        EXPECT_EQ(cell.fg, 2) << row << "," << col;
        ++green;
      }
    }
    // The shape of the letters is left open; the test asks for green glyphs and for more than 30
    // of them in each row.
    EXPECT_GT(green, 30) << row;
  }
  // The file ends with the cursor at the start of the row under the credit, where the next output
  // can begin.
  EXPECT_EQ(screen.cursorRow(), 11);
  EXPECT_EQ(screen.cursorCol(), 1);
}

TEST(AnsiList, FifteenCallersAtMostAndTheScreenDoesNotScroll) {
  for (std::size_t n : {15u, 20u}) {
    Settings s{std::string(30, 'B'), "", "", "Y"};
    AnsiScreen screen;
    screen.playCp437(ansiList(s, many(n)));
    EXPECT_EQ(screen.scrolls(), 0) << n;
    // The 15th caller is on row 7 + 14 = 21. The frame's bottom on row 22 shows that none follows
    // it, also when 20 are given.
    expectText(screen, 21, 7, "  1,014", kYellowOnRed);
    expectText(screen, 22, 4, "\xD4", kBrightRedOnRed);
    expectCredit(screen, 23);
    // The BBS's pause code is read as the BBS reads it: its prompt goes on
    // row 24, and the line end after it reaches row 25 without a scroll.
    EXPECT_EQ(screen.row(24), "") << n;
    EXPECT_EQ(screen.cursorRow(), 25) << n;
  }
}

TEST(AnsiList, LongestFieldsStayInTheirColumns) {
  Settings s{std::string(80, 'B'), "", "", ""};
  AnsiScreen screen;
  screen.playCp437(ansiList(s, {longestCaller("My BBS")}));
  expectText(screen, 4, 4, std::string(71, 'B'), 0x0D);
  // The number takes 13 cells in place of 7, from column 7 to 19, so the name loses 6 and shows 13
  // of its letters from column 21. The location still starts at column 35.
  expectText(screen, 7, 7, "2,147,483,647", kYellowOnRed);
  expectText(screen, 7, 20, "\xD8", kBrightRedOnRed);
  expectText(screen, 7, 21, std::string(13, 'N'), kYellowOnRed);
  expectText(screen, 7, 34, "\xD8", kBrightRedOnRed);
  expectText(screen, 7, 35, std::string(16, 'L'), kYellowOnRed);
  expectText(screen, 7, 51, "\xD8", kBrightRedOnRed);
  expectText(screen, 7, 74, "\xB5", kBrightRedOnRed);
  // Nothing may be written to the right of the panel, even with a board name of 80 characters. The
  // rows of the block letters are left out.
  for (int row = 4; row <= 25; ++row) {
    for (int col = 75; col <= 80; ++col) EXPECT_FALSE(screen.at(row, col).written) << row << "," << col;
  }
}

TEST(AnsiList, NoCallerYet) {
  Settings s{"", "", "", ""};
  AnsiScreen screen;
  screen.playCp437(ansiList(s, std::vector<CallerFields>{}));
  // The message is centred in the 67 cells inside the panel, which start at column 6, and takes
  // the place of the first caller's row.
  expectText(screen, 7, 6, blanks(23) + "Nobody has called yet" + blanks(23), kYellowOnRed);
  expectText(screen, 8, 4, "\xD4", kBrightRedOnRed);
  expectCredit(screen, 9);
}

// Builds the whole scene around the parts that change with the list. Coordinates are two base-36
// digits each, so a frameBottom of 4I is 4 * 36 + 18 = 162. It is used twice, for the panel and
// for the credit line under it, and the two must move together.
std::string ripScene(const std::string& frameBottom, const std::string& nameLine, const std::string& rows,
                     const std::string& button) {
  return "\f\r\n"
         "!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H8" +
         frameBottom +
         "|c0B|S0B02|F0U190D\r\n"
         "!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@5311The Last Callers To|c0D\r\n" +
         nameLine +
         "\r\n"
         "!|c0E|Y00000100|@1O2WCaller#|@3G2WName|@7W2WFrom|@BO2W  Baud|@D82WTime|@F82WNew?|c0B\r\n" +
         rows + "!|Y06000100|1B00000201DS0209000B080300000F07000000|1U73" + button +
         "0000<>Continue<>y\r\n"
         "!|c08|Y02000500|@0K" +
         frameBottom + "Created by - BRISKOLE v1.20 - By Kestrune|#|#|#\r\n";
}

TEST(RipList, OneCallerWithPause) {
  Settings s{"My BBS", "", "", "Y"};
  // The headings are at y 2W, 104, and the caller at 37, 115, a step of 11. Across, a cell is 8
  // wide: the number starts at 1O, 60, and the name, 8 cells on, at 3G, 124. The exclamation mark
  // of the last cell is escaped, as RIPscrip would read it as a command's start.
  std::string expected =
      ripScene("4I", "!|Y03000100|@5V1V         My BBS|c09|R182SGK3K|B192TGJ3J",
               "!|@1O37 12,345|@3G37JOHN Q PUBLIC|@7W37Springfield, USA|@BO3714,400|@D83721:34|@F837Yep\\!\r\n",
               "3SAP4C") +
      "%PA\r\n";
  EXPECT_EQ(joinedRipLines(ripList(s, {johnQPublic()})), expected);
}

TEST(RipList, NoCallerYet) {
  Settings s{"", "", "", ""};
  // The message stands at the name's column in the row a first caller would take, so the frame is
  // as high as for one caller.
  std::string expected = ripScene("4I", "!|Y03000100|@5V1V            |c09|R182SGK3K|B192TGJ3J",
                                  "!|@3G37Nobody has called yet\r\n", "3SAP4C");
  EXPECT_EQ(joinedRipLines(ripList(s, std::vector<CallerFields>{})), expected);
}

TEST(RipList, FifteenRowsFitTheScreen) {
  Settings s{"", "", "", ""};
  std::string out = joinedRipLines(ripList(s, many(20)));
  // The rows close up to the 8x8 font's height: the frame ends at y 268,
  // and the credit line under it above the text window at y 288.
  EXPECT_NE(out.find("|R0K11H87G|"), std::string::npos);
  // The last row is at y 68, which is 6 * 36 + 8 = 224: fifteen steps of 8 below the headings at
  // 104, where a short list steps by 11.
  EXPECT_NE(out.find("|@1O68  1,014|"), std::string::npos);
  EXPECT_EQ(out.find("1,015"), std::string::npos);
  EXPECT_NE(out.find("|1U736QAP7A0000<>"), std::string::npos);
  EXPECT_NE(out.find("|@0K7GCreated by"), std::string::npos);
}

TEST(RipList, CallerTextsAreCutBeforeTheyAreEscaped) {
  Settings s{"A|B!\\", "", "", ""};
  CallerFields f = hostileCaller("My BBS");
  // The column keeps 19 characters, so the backslash is the last one left and is then doubled.
  // Escaping first would let the cut split the pair, and the single backslash would take away the
  // meaning of the bar that starts the next command.
  f.callerName = std::string(18, 'A') + "\\|!";  // the cut falls after the backslash
  std::string out = joinedRipLines(ripList(s, {f}));
  // The board's name keeps its special characters, each with a backslash before it, whereas the
  // bars in a caller's texts have become question marks.
  EXPECT_NE(out.find("|@5V1V          A\\|B\\!\\\\|c09"), std::string::npos);
  EXPECT_NE(out.find("|@3G37" + std::string(18, 'A') + "\\\\|@7W37???c0F?|@BO37  -300|@D837??[5m\\\\|@F837Nope"),
            std::string::npos);
}

}  // namespace
}  // namespace briskole
