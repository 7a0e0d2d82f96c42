/*
 * Plays short ANSI byte strings through an AnsiPlayer onto a ScreenModel and checks the cells,
 * colours, cursor and scroll count they leave. One table covers the single controls and sequences;
 * the tests after it cover what spans a whole file: stopping at pauses, the screen as text, and
 * telling drawn cells from cleared ones. Each run needs its own screen and player, because the
 * player carries its file offset, pen and position from one call to the next.
 */
#include "screen/ansi_player.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(AnsiPlayer, Table) {
  struct Case {
    const char* name;
    // A std::string rather than a C string, so that a case can hold a NUL byte by giving its
    // length.
    std::string bytes;
    int row, col;              // the cursor after them
    // For partial erases the cell sits near the edge of the erased range: "abcd" leaves the cursor
    // in column 5, ESC[2D takes it to 3, ESC[1K blanks columns 1 to 3, and the 'd' in column 4
    // must survive.
    int probeRow, probeCol;    // a cell they leave
    // Background in the high digit, foreground in the low one. For "1;33;44;7" yellow is 6 and
    // blue 1; reverse swaps them and bold adds 8 to the new foreground, so 6 and 9 give 0x69.
    unsigned char ch, attr;
    // A scroll also moves the probed cell: Z written at row 25, column 80 wraps, scrolls once and
    // is found in row 24.
    int scrolls = 0;
  } cases[] = {
      {"a glyph", "\xDB", 1, 2, 1, 1, 0xDB, 0x07},
      {"CR LF", "ab\r\nc", 2, 2, 2, 1, 'c', 0x07},
      {"LF keeps the column", "ab\nc", 2, 4, 2, 3, 'c', 0x07},
      {"BS moves back without erasing", "ab\bX", 1, 3, 1, 2, 'X', 0x07},
      {"BS stops in column 1", "\b\bX", 1, 2, 1, 1, 'X', 0x07},
      {"TAB to the next stop", "a\tX", 1, 10, 1, 9, 'X', 0x07},
      {"a control byte is a glyph", "\x01", 1, 2, 1, 1, 0x01, 0x07},
      {"NUL and BEL draw nothing", std::string("\0\aX", 3), 1, 2, 1, 1, 'X', 0x07},
      {"column 80 wraps at once", std::string(80, '.') + "X", 2, 2, 2, 1, 'X', 0x07},
      {"a full row then CR LF leaves a blank row", std::string(80, '.') + "\r\nX", 3, 2, 3, 1, 'X', 0x07},
      {"the bottom line scrolls", "\x1b[25;1HA\r\nB", 25, 2, 24, 1, 'A', 0x07, 1},
      {"a glyph in the last cell scrolls", "\x1b[25;80HZ", 25, 1, 24, 80, 'Z', 0x07, 1},
      {"absolute position", "\x1b[5;10HX", 5, 11, 5, 10, 'X', 0x07},
      {"f like H, defaults 1", "\x1b[5;10f\x1b[;fX", 1, 2, 1, 1, 'X', 0x07},
      {"position clamped to the screen", "\x1b[99;99HX", 25, 1, 24, 80, 'X', 0x07, 1},
      {"up down right left", "\x1b[10;10H\x1b[2A\x1b[B\x1b[3C\x1b[DX", 9, 13, 9, 12, 'X', 0x07},
      {"moves stop at the edges", "\x1b[99A\x1b[99DX", 1, 2, 1, 1, 'X', 0x07},
      {"right stops at column 80", "\x1b[200CX", 2, 1, 1, 80, 'X', 0x07},
      {"save and restore", "\x1b[3;3H\x1b[s\x1b[9;9H\x1b[uX", 3, 4, 3, 3, 'X', 0x07},
      {"ESC[2J clears and homes", "abc\x1b[2JX", 1, 2, 1, 2, ' ', 0x07},
      {"ESC[2J clears in the background", "\x1b[44m\x1b[2J", 1, 1, 25, 80, ' ', 0x17},
      {"ESC[K to the end of the row", "abcd\x1b[3D\x1b[K", 1, 2, 1, 3, ' ', 0x07},
      {"ESC[1K to the cursor", "abcd\x1b[2D\x1b[1K", 1, 3, 1, 4, 'd', 0x07},
      {"ESC[J to the end of the screen", "a\r\nb\x1b[A\x1b[J", 1, 2, 2, 1, ' ', 0x07},
      {"bold is bright", "\x1b[1;31mX", 1, 2, 1, 1, 'X', 0x0C},
      {"ANSI colours become the PC's", "\x1b[33;44mX", 1, 2, 1, 1, 'X', 0x16},
      {"blink", "\x1b[5;32mX", 1, 2, 1, 1, 'X', 0x82},
      {"reverse, brightness stays with the glyph", "\x1b[1;33;44;7mX", 1, 2, 1, 1, 'X', 0x69},
      {"0 resets, bare m too", "\x1b[1;5;7;31;42m\x1b[mX", 1, 2, 1, 1, 'X', 0x07},
      {"22 25 27 39 49 undo", "\x1b[1;5;7;31;42m\x1b[22;25;27;39;49mX", 1, 2, 1, 1, 'X', 0x07},
      {"private modes are kept out", "\x1b[?7h\x1b[?25lX", 1, 2, 1, 1, 'X', 0x07},
      {"autowrap off stays in column 80", "\x1b[?7l\x1b[25;79HXYZ", 25, 80, 25, 80, 'Z', 0x07},
      {"bright colours 90-97", "\x1b[94;41mX", 1, 2, 1, 1, 'X', 0x49},
      {"30-37 ends a bright colour", "\x1b[94m\x1b[34mX", 1, 2, 1, 1, 'X', 0x01},
      {"an unknown sequence draws nothing", "\x1b[5nX", 1, 2, 1, 1, 'X', 0x07},
      {"a number past every code changes nothing", "\x1b[31m\x1b[99999999999999999999931mX", 1, 2, 1, 1, 'X', 0x04},
      {"and moves as far as it can", "\x1b[99999999999999999999999CX", 2, 1, 1, 80, 'X', 0x07},
      {"ESC and one byte", "\x1b" "cX", 1, 2, 1, 1, 'X', 0x07},
      {"%CL clears and homes", "abc\r\n%CLX", 1, 2, 2, 1, ' ', 0x07},
      {"1Ah ends the file", "X\x1A" "SAUCE00 not shown", 1, 2, 1, 2, ' ', 0x07},
      {"a % that is no code", "%CX%", 1, 5, 1, 4, '%', 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel screen;
    AnsiPlayer player(screen);
    player.playAll(c.bytes);
    // The player moves the screen's cursor only when play() returns, so this is the final
    // position.
    EXPECT_EQ(screen.cursorRow(), c.row);
    EXPECT_EQ(screen.cursorCol(), c.col);
    EXPECT_EQ(screen.cell(c.probeRow, c.probeCol).ch, c.ch);
    EXPECT_EQ(screen.cell(c.probeRow, c.probeCol).attr, c.attr);
    EXPECT_EQ(player.scrolls(), c.scrolls);
  }
}

TEST(AnsiPlayer, StopsAfterEachPause) {
  ScreenModel screen;
  AnsiPlayer player(screen);
  // The same whole string goes to every call, since the player keeps its own offset into it.
  std::string file = "one\r\n%PA\r\ntwo %PA";
  EXPECT_EQ(player.play(file), AnsiPlayer::Stop::pause);
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorCol(), 1);
  // The CR LF after the first %PA has not been read yet, nor has "two".
  EXPECT_EQ(screen.cell(3, 1).ch, ' ');
  EXPECT_EQ(player.play(file), AnsiPlayer::Stop::pause);
  EXPECT_EQ(screen.cell(3, 1).ch, 't');
  EXPECT_EQ(player.play(file), AnsiPlayer::Stop::end);
  // The offset stays at the end of the file, so playing again draws nothing and ends again.
  EXPECT_EQ(player.play(file), AnsiPlayer::Stop::end);
}

TEST(AnsiPlayer, ScreenTextIsUtf8WithoutTrailingBlanks) {
  ScreenModel screen;
  AnsiPlayer player(screen);
  player.playAll("\x1b[2;3H\xDB\xB0 x   \x1b[44m  ");
  // Blanks are cut by character, whatever their colour, so the blue ones go too, while those left
  // of the first glyph stay. One empty row, the drawn row and 23 empty rows make 25.
  std::string want = "\n  \u2588\u2591 x\n" + std::string(23, '\n');
  EXPECT_EQ(screenText(screen), want);
}

}  // namespace
}  // namespace briskole

namespace briskole {
namespace {

TEST(AnsiPlayer, KnowsTheCellsItsGlyphsStandIn) {
  ScreenModel screen;
  AnsiPlayer player(screen);
  player.playAll("\x1b[44m\x1b[2Jab\x1b[25;1Hz\r\n");
  EXPECT_EQ(player.scrolls(), 1);
  EXPECT_FALSE(player.drawn(1, 1));  // the row of "ab" scrolled away
  EXPECT_TRUE(player.drawn(24, 1));  // "z", one row up
  EXPECT_FALSE(player.drawn(25, 1));
  // This cell holds a blue blank from ESC[2J, and the scroll moves the drawn marks along with the
  // cells.
  EXPECT_FALSE(player.drawn(24, 2));  // only cleared
}

}  // namespace
}  // namespace briskole
