// briskole SHOW in a real 80x25 terminal (tmux): the cells and colours of
// the played file, the pause at %PA, and the terminal given back.

#include <gtest/gtest.h>

#include "base/cp437.h"
#include "console/screen_model.h"
#include "screen/ansi_player.h"
#include "support/golden.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace briskole {
namespace {

using namespace briskole::testing;

#define REQUIRE_TMUX() \
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// Every cell the terminal shows is the one the player drew: the glyph and
// its colours.
void expectScreen(const AnsiScreen& shown, const ScreenModel& want) {
  int wrong = 0;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int col = 1; col <= ScreenModel::kCols && wrong < 5; ++col) {
      const Cell& cell = want.cell(row, col);
      std::string glyph;
      appendGlyphUtf8(glyph, cell.ch);
      // A blank shows no foreground colour (the Windows console sends it in its own).
      int mask = cell.ch == ' ' ? 0x70 : 0xFF;
      if (shown.text(row, col, 1) == glyph && (shown.at(row, col).pcAttribute() & mask) == (cell.attr & mask)) continue;
      ++wrong;
      ADD_FAILURE() << "row " << row << " col " << col << ": shows \"" << shown.text(row, col, 1) << "\" in "
                    << shown.at(row, col).pcAttribute() << ", not \"" << glyph << "\" in " << int(cell.attr);
    }
  }
}

TEST(ShowTerminal, TheExampleArtCellForCellUntilAKey) {
  REQUIRE_TMUX();
  TempDir dir;
  std::string art = readSourceFile("tests/golden/example-art/lastcall.ans");
  // Without the pause code, so that the whole picture waits for the one key.
  art.erase(art.find("%PA\r\n"), 5);
  dir.write("lastcall.ans", art);
  ScreenModel want;
  AnsiPlayer(want).playAll(art);
  TmuxSession t(dir.path(), {"SHOW", "lastcall.ans"});
  ASSERT_TRUE(t.waitForText("thanks for calling!"));
  expectScreen(t.screen(), want);
  EXPECT_EQ(t.waitForExit(std::chrono::milliseconds(300)), -1) << "ended without a key";
  t.type("x");
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_TRUE(restored(t));
}

TEST(ShowTerminal, PausesAtEachPauseCode) {
  REQUIRE_TMUX();
  TempDir dir;
  dir.write("two.ans", "\x1b[2J\x1b[1;36mone\r\n%PA\r\ntwo\r\n");
  TmuxSession t(dir.path(), {"SHOW", "two.ans"});
  ASSERT_TRUE(t.waitForText("Press any key to continue"));
  AnsiScreen paused = t.screen();
  EXPECT_EQ(paused.row(2), "Press any key to continue");
  EXPECT_EQ(paused.at(2, 1).pcAttribute(), 0x0B);  // in the file's colours
  EXPECT_EQ(paused.row(3), "");
  t.keys("Left");  // all of its bytes are the one key that ends the pause
  ASSERT_TRUE(t.waitForText("two"));
  AnsiScreen after = t.screen();
  EXPECT_EQ(after.row(2), "");
  EXPECT_EQ(after.row(3), "two");
  EXPECT_EQ(t.waitForExit(std::chrono::milliseconds(300)), -1) << "ended without a key";
  t.type("y");
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_TRUE(restored(t));
}

TEST(ShowTerminal, CtrlCEndsIt) {
  REQUIRE_TMUX();
  TempDir dir;
  dir.write("one.ans", "one\r\n%PA\r\ntwo\r\n");
  TmuxSession t(dir.path(), {"SHOW", "one.ans"});
  ASSERT_TRUE(t.waitForText("Press any key to continue"));
  t.keys("C-c");
  EXPECT_EQ(t.waitForExit(), 130);
  EXPECT_TRUE(restored(t));
}

// Too small for the screen: the lines a pipe gets, and why, with status 0.
TEST(ShowTerminal, ASmallTerminalGetsTheLinesOfAPipe) {
  REQUIRE_TMUX();
  TempDir dir;
  dir.write("lastcall.ans", readSourceFile("tests/golden/example-art/lastcall.ans"));
  ProcessResult piped = runBriskole({"SHOW", "lastcall.ans"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  ASSERT_EQ(piped.status, 0) << piped.err;
  // Without blanks and line ends: wine's console breaks a row it wraps in
  // a way tmux can not join again.
  auto compact = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c != ' ' && c != '\r' && c != '\n') out += c;
    }
    return out;
  };
  const std::string lines = compact(piped.out);
  struct Size {
    int cols;
    int rows;
  } sizes[] = {{79, 25}, {80, 20}, {60, 20}};
  for (const Size& size : sizes) {
    std::string name = std::to_string(size.cols) + "x" + std::to_string(size.rows);
    SCOPED_TRACE(name);
    TmuxSession t(dir.path(), {"SHOW", "lastcall.ans"}, size.rows, size.cols);
    EXPECT_EQ(t.waitForExit(), 0);
    std::string shown = t.joinedLines(size.cols);
    EXPECT_NE(compact(shown).find(lines + compact("briskole: the terminal is " + name +
                                                  ", smaller than the 80x25 SHOW needs: the screen is the 25 lines of "
                                                  "text above")),
              std::string::npos)
        << shown;
    EXPECT_TRUE(restored(t));
  }
}

}  // namespace
}  // namespace briskole
