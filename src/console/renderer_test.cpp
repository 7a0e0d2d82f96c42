/*
 * Compares the escape sequences Renderer returns with exact strings, or searches them for what
 * must or must not be there. A screen model is filled, then refreshed at a given terminal size.
 * Using one renderer twice shows that the second refresh sends only the difference.
 */
#include "console/renderer.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(Renderer, SgrMapsPcColours) {
  EXPECT_EQ(Renderer::sgr(0x07), "\x1b[0;37;40m");
  // The low digit 1 is PC blue, SGR 4, giving 34; the high digit 4 is PC red, SGR 1, giving 41.
  EXPECT_EQ(Renderer::sgr(0x41), "\x1b[0;34;41m");  // blue on red
  EXPECT_EQ(Renderer::sgr(0x06), "\x1b[0;33;40m");  // brown
  EXPECT_EQ(Renderer::sgr(0x0C), "\x1b[0;91;40m");  // light red
  EXPECT_EQ(Renderer::sgr(0x8F), "\x1b[0;97;40;5m");
}

TEST(Renderer, FirstRefreshDrawsEveryRowThenOnlyChanges) {
  ScreenModel m;
  m.clear();
  Renderer r;
  std::string first = r.refresh(m, 25, 80);
  EXPECT_EQ(first.rfind("\x1b[?25l\x1b[?7l", 0), 0u);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_NE(first.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
  }
  EXPECT_NE(first.find("\x1b[?7h\x1b[?25h"), std::string::npos);

  m.putCell(8, 47, 'A', 0x40);
  m.moveCursor(8, 48);
  std::string echo = r.refresh(m, 25, 80);
  // After the cell in 0x40 (30;41) the model's own 0x07 (37;40) is selected again, before the
  // cursor goes to column 48.
  EXPECT_EQ(echo, "\x1b[?25l\x1b[?7l\x1b[8;47H\x1b[0;30;41mA\x1b[0;37;40m\x1b[8;48H\x1b[?7h\x1b[?25h");
}

TEST(Renderer, ControlBytesAreShownAsGlyphs) {
  ScreenModel m;
  m.clear();
  m.print(std::string("\x1b[2J\x07\r\n", 7), false);
  Renderer r;
  std::string out = r.refresh(m, 25, 80);
  EXPECT_NE(out.find("\u2190[2J\u2022\u266A\u25D9"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
}

TEST(Renderer, DrawsNothingBeyondTheTerminal) {
  ScreenModel m;
  m.clear();
  m.putCell(25, 1, 'x', 0x07);
  m.putCell(1, 70, 'y', 0x07);
  Renderer r;
  std::string out = r.refresh(m, 20, 60);
  EXPECT_EQ(out.find("\x1b[21;"), std::string::npos);
  EXPECT_EQ(out.find('y'), std::string::npos);
  EXPECT_EQ(out.find(";61H"), std::string::npos);
}

}  // namespace
}  // namespace briskole
