/*
 * Checks the bytes that ansiBulletin writes for sample callers, and the picture those bytes draw.
 * The byte tests cut the output into lines with linesOf and compare chosen lines, endings or
 * fragments, while the screen test plays the whole output into an AnsiScreen and reads cells back.
 * Both views are needed, because a wrong cursor move can still leave the right picture. Each test
 * builds its own settings and caller, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/callers.h"
#include "bulletin/bulletins.h"
#include "support/ansi_screen.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Returns the pieces before each CR LF, without it. Bytes after the last CR LF are not returned;
// they only fail the expectation, since start then stops short of the end.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(bytes.substr(start, at - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the file ends with a line end";
  return lines;
}

// PC attributes as a caller's terminal shows them.
constexpr int kGreyOnRed = 0x47;
// The high digit is the background and the low one the foreground, in PC colour order: SGR 41 is
// red, PC 4; SGR 33 is yellow, PC 6, and bold adds 8, which gives 0x4E.
constexpr int kYellowOnRed = 0x4E;
constexpr int kMagentaOnBlack = 0x0D;

TEST(AnsiBulletin, DataLinesByteForByte) {
  Settings s{"My BBS", "", "", "y"};
  std::vector<std::string> lines = linesOf(ansiBulletin(s, johnQPublic(s.bbsName)));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1].rfind("\x1b[40m\x1b[2J\x1b[H\x1b[4C", 0), 0u);

  std::size_t nameLine = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("\x1b[u\x1b[0;32m\xDB\x1b[6C", 0) == 0) nameLine = i;
  }
  ASSERT_NE(nameLine, 0u);
  EXPECT_EQ(lines[nameLine], "\x1b[u\x1b[0;32m\xDB\x1b[6C\x1b[1;35mMy BBS\x1b[5;4H\x1b[31;41m\xD5\x1b[32m\xDE\x1b[40m\x1b[s");

  std::size_t n = lines.size();
  const std::string lastPicture = lines[n - 5];
  const std::string tail = "\x1b[8;14H\x1b[1;33;41mJOHN Q PUBLIC\x1b[41m\x1b[s";
  // Stops the test here if the line is too short, as the subtraction below would wrap around.
  ASSERT_GE(lastPicture.size(), tail.size());
  EXPECT_EQ(lastPicture.substr(lastPicture.size() - tail.size()), tail);
  // The caller number fills seven columns from 62, so 12,345 gets one leading blank.
  EXPECT_EQ(lines[n - 4], "\x1b[u\x1b[38C\x1b[8;63H\x1b[1;33;41m14,400\x1b[10;14HSpringfield, USA\x1b[33C\x1b[10;62H 12,345\x1b[40m");
  // Only the background is set here: the bright yellow still holds from the line before.
  EXPECT_EQ(lines[n - 3], "\x1b[12;7H\x1b[41mJOHN Was a New User\x1b[33C\x1b[12;63H\x1b[41m21:34\x1b[0m");
  EXPECT_EQ(lines[n - 2], "\x1b[20;7H\x1b[0m");
  EXPECT_EQ(lines[n - 1], "%PA");
}

TEST(AnsiBulletin, WithoutPauseTheLastLineResetsColours) {
  // Unlike "y" above, "yes" is expected to bring no %PA line.
  Settings s{"", "", "", "yes"};
  std::string out = ansiBulletin(s, emptyCaller(s.bbsName));
  const std::string end = "\x1b[20;7H\x1b[0m\r\n";
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_NE(out.find("\x1b[8;63H\x1b[1;33;41m     0\x1b[10;14H\x1b[33C\x1b[10;62H      0\x1b[40m"), std::string::npos);
  EXPECT_EQ(out.find('\x1a'), std::string::npos);
}

// A misplaced line can land on cells of the same glyph and colour, where the
// picture looks right: the chaining is checked line by line.
TEST(AnsiBulletin, EveryLineContinuesFromASavedOrAbsolutePosition) {
  // The pause setting stays empty because a %PA line neither restores nor sets a position and
  // would fail the loop.
  Settings s{"My BBS", "", "", ""};
  std::vector<std::string> lines = linesOf(ansiBulletin(s, johnQPublic(s.bbsName)));
  auto absolute = [](const std::string& line) {
    // For ESC[8;14H the search from index 2 stops at index 6, the H. A bare ESC[H stops at 2 and
    // is refused, as it names no position.
    std::size_t end = line.find_first_not_of("0123456789;", 2);
    return line.rfind("\x1b[", 0) == 0 && end > 2 && end != std::string::npos && line[end] == 'H';
  };
  auto restores = [](const std::string& line) { return line.rfind("\x1b[u", 0) == 0; };
  auto saves = [](const std::string& line) { return line.ends_with("\x1b[s"); };
  // Line 0 is empty and line 1 clears the screen.
  for (std::size_t i = 2; i < lines.size(); ++i) {
    EXPECT_TRUE(restores(lines[i]) || absolute(lines[i])) << i << ": " << lines[i];
    // A restore is only right if the line just before ended with a save; otherwise it would return
    // to an older position.
    EXPECT_TRUE(!restores(lines[i]) || saves(lines[i - 1])) << i - 1 << ": " << lines[i - 1];
  }
}

TEST(AnsiBulletin, ATerminalShowsThePicture) {
  Settings s{"My BBS", "", "", ""};
  AnsiScreen screen;
  screen.playCp437(ansiBulletin(s, johnQPublic(s.bbsName)));
  EXPECT_EQ(screen.scrolls(), 0);
  struct Label {
    int row, col;
    std::string text;
    int attr;
  } labels[] = {
      {8, 8, "Was : ", kGreyOnRed},          {8, 50, "Baud Rate :  ", kGreyOnRed},
      {10, 7, "From : ", kGreyOnRed},        {10, 51, "Caller # : ", kGreyOnRed},
      {12, 45, "Time Logged on :  ", kGreyOnRed},
      {8, 14, "JOHN Q PUBLIC", kYellowOnRed}, {8, 63, "14,400", kYellowOnRed},
      {10, 14, "Springfield, USA", kYellowOnRed}, {10, 62, " 12,345", kYellowOnRed},
      {12, 7, "JOHN Was a New User", kYellowOnRed}, {12, 63, "21:34", kYellowOnRed},
      {4, 45, "My BBS", kMagentaOnBlack},
  };
  for (const auto& l : labels) {
    EXPECT_EQ(screen.text(l.row, l.col, static_cast<int>(l.text.size())), l.text) << l.text;
    for (int i = 0; i < static_cast<int>(l.text.size()); ++i) {
      EXPECT_EQ(screen.at(l.row, l.col + i).pcAttribute(), l.attr) << l.text << " " << i;
    }
  }
  // Frame corners and edges, bright red on red.
  struct Corner {
    int row, col;
    unsigned char ch;
  } corners[] = {{5, 4, 0xD5}, {5, 74, 0xB8}, {6, 4, 0xC6}, {15, 74, 0xB5}, {16, 4, 0xD4}, {16, 74, 0xBE}, {16, 20, 0xCF}, {9, 40, 0xD8}};
  for (const auto& c : corners) {
    // The CP437 byte is turned into UTF-8 first, the form in which the screen's text is compared.
    EXPECT_EQ(screen.text(c.row, c.col, 1), utf8(std::string(1, static_cast<char>(c.ch)))) << c.row << "," << c.col;
    EXPECT_EQ(screen.at(c.row, c.col).pcAttribute(), 0x4C) << c.row << "," << c.col;
  }
  // The credit, dark grey, one word after the other.
  EXPECT_EQ(screen.text(17, 4, 30), "- BRISKOLE v1.20 - By Kestrune");
  EXPECT_EQ(screen.at(17, 4).pcAttribute(), 0x08);
  EXPECT_EQ(screen.at(17, 6).pcAttribute(), 0x08);
  // The words stay in their rows and columns; nothing below row 18.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const ScreenCell& cell = screen.at(row, col);
      if (!cell.written) continue;
      bool inTop = row <= 5 && col >= 4 && col <= 74;
      bool inPanel = row >= 5 && row <= 16 && col >= 4 && col <= 74;
      bool inBottom = row >= 14 && row <= 18 && col >= 39 && col <= 73;
      bool credit = row == 17 && col >= 4 && col <= 33;
      bool name = row == 4 && col >= 45;
      EXPECT_TRUE(inTop || inPanel || inBottom || credit || name) << row << "," << col;
      // The top area allowed above is wider than the word, so left of the board's name the columns
      // are held to 5 to 41.
      if (row <= 4 && col < 45) {
        EXPECT_TRUE(col >= 5 && col <= 41) << row << "," << col;
      }
    }
  }
  // Green letters: the top word on rows 1-5, the bottom word on rows 14-18.
  auto greenCells = [&](int row, int from, int to) {
    int n = 0;
    for (int col = from; col <= to; ++col) {
      const ScreenCell& cell = screen.at(row, col);
      // Green counts as foreground or background, since a half block shows both colours; blanks do
      // not count.
      if (cell.written && (cell.fg == 2 || cell.bg == 2) && cell.ch != U' ') ++n;
    }
    return n;
  };
  for (int row = 1; row <= 5; ++row) EXPECT_GT(greenCells(row, 5, 41), 6) << row;
  for (int row = 14; row <= 18; ++row) EXPECT_GT(greenCells(row, 39, 73), 6) << row;
  EXPECT_EQ(screen.cursorRow(), 21);  // "\e[20;7H" and the CR LF after it
}

TEST(AnsiBulletin, HostileCallerDataIsHarmless) {
  Settings s{"", "", "", ""};
  std::string out = ansiBulletin(s, hostileCaller(s.bbsName));
  // The ? before [2J stands where a live sequence has its ESC, so it prints as text. The escaped
  // question mark keeps the compiler from reading a trigraph.
  EXPECT_NE(out.find("\x1b[8;14H\x1b[1;33;41m?[2J?\?!?1K?\\ X\x1b[41m"), std::string::npos);
  EXPECT_NE(out.find("\x1b[10;14H???c0F?\x1b[33C"), std::string::npos);
  EXPECT_NE(out.find("\x1b[12;63H\x1b[41m??[5m\\\x1b[0m"), std::string::npos);
  EXPECT_EQ(out.find('\x1a'), std::string::npos);
  EXPECT_EQ(out.find('\x01'), std::string::npos);
  // The bulletin's own clear starts at byte 7, after the CR LF and the five bytes of ESC[40m, so a
  // search from 20 finds only a second one.
  EXPECT_EQ(out.find("\x1b[2J", 20), std::string::npos);
}

}  // namespace
}  // namespace briskole
