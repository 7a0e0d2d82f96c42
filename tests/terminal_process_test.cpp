// The program in a real 80x25 terminal (tmux): screens, colours, keys.

#include <gtest/gtest.h>

#include "console/screen_model.h"
#include "screen/crunched_image.h"
#include "screen/form_image.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace briskole {
namespace {

using namespace briskole::testing;

#define REQUIRE_TMUX() \
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

bool cookedModes(const std::string& stty) {
  return stty.find(" icanon") != std::string::npos && stty.find("-icanon") == std::string::npos &&
         stty.find(" echo ") != std::string::npos;
}

// After the program: cooked mode, the cursor visible and autowrap on.
::testing::AssertionResult restored(const TmuxSession& t) {
  std::string flags = t.tmux("display-message -p -t 0 '#{cursor_flag} #{wrap_flag}'");
  if (!cookedModes(t.sttyAfter())) return ::testing::AssertionFailure() << "terminal modes: " << t.sttyAfter();
  if (flags != "1 1\n") return ::testing::AssertionFailure() << "cursor and wrap flags: " << flags;
  return ::testing::AssertionSuccess();
}

void expectCells(const AnsiScreen& screen, int row, int col, const std::string& cp437, int attr) {
  EXPECT_EQ(screen.text(row, col, static_cast<int>(cp437.size())), utf8(cp437)) << "row " << row;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    EXPECT_EQ(screen.at(row, col + static_cast<int>(i)).pcAttribute(), attr)
        << "row " << row << " col " << col + static_cast<int>(i);
  }
}

void expectCursor(const TmuxSession& t, int row, int col) {
  int r = 0, c = 0;
  t.cursor(r, c);
  EXPECT_EQ(r, row);
  EXPECT_EQ(c, col);
}

bool waitCursor(const TmuxSession& t, int row, int col) {
  return t.waitFor([&](const AnsiScreen&) {
    int r = 0, c = 0;
    t.cursor(r, c);
    return r == row && c == col;
  });
}

bool formShown(const AnsiScreen& s) { return s.row(18).find("Would you like a pause") != std::string::npos; }

TEST(Terminal, EachRunModeTrapShowsItsMessageOnRow4InLightRed) {
  REQUIRE_TMUX();
  struct Case {
    std::string settings;  // empty: no settings file
    int status;
    std::string message;
    std::string cause;
  } cases[] = {
      {"", 2, "Can't find BRISKOLE.CFG in the current directory!", "briskole.cfg: No such file or directory"},
      {"a\r\nb\r\n", 3, "Please run BRISKOLE CONFIG, you config file is corrupt/old",
       "briskole.cfg: the file ends before the fourth setting"},
      {"a\r\nLASTON.DAT\r\nnowhere/last\r\ny\r\n", 4, "Can't find the path to your output files....",
       "nowhere/last.rip: " + systemReason("No such file or directory")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (!c.settings.empty()) dir.write("briskole.cfg", c.settings);
    TmuxSession t(dir.path(), "");
    EXPECT_EQ(t.waitForExit(), c.status);
    AnsiScreen s = t.screen();
    expectCells(s, 4, 1, c.message, 0x0C);
    // The system's own words on Windows: only the file named is compared.
    expectCells(s, 5, 1, c.cause.substr(0, c.cause.find('*')), 0x0C);
    for (int row : {1, 2, 3, 6, 7, 8}) EXPECT_EQ(s.row(row), "") << row;
    int row = 0, col = 0;
    t.cursor(row, col);
    EXPECT_EQ(row, 9);  // after the three empty lines
    EXPECT_TRUE(restored(t)) << c.status;
  }
}

TEST(Terminal, TheCommandLineChoosesTheMode) {
  REQUIRE_TMUX();
  struct Case {
    std::string args;
    bool config;
  } cases[] = {{"config", true}, {"'  Config'", true}, {"CONFIG x", false}, {"/CONFIG", false}, {"", false}};
  for (const auto& c : cases) {
    TempDir dir;
    TmuxSession t(dir.path(), c.args);
    if (c.config) {
      EXPECT_TRUE(t.waitFor(formShown)) << c.args;
    } else {
      EXPECT_EQ(t.waitForExit(), 2) << c.args;
      EXPECT_EQ(t.screen().row(4), "Can't find BRISKOLE.CFG in the current directory!") << c.args;
    }
  }
}

TEST(Terminal, RunModeShowsItsLinesInTheirColours) {
  REQUIRE_TMUX();
  TempDir dir;
  dir.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\nlastcall\r\ny\r\n");
  TmuxSession t(dir.path(), "");
  EXPECT_EQ(t.waitForExit(), 0);
  AnsiScreen s = t.screen();
  expectCells(s, 1, 1, "- BRISKOLE v1.20 - By Kestrune", 0x09);
  EXPECT_EQ(s.row(2), "");
  expectCells(s, 3, 1, "Reading Config file.....", 0x0B);
  expectCells(s, 4, 1, "Reading LASTON.DAT", 0x0A);
  expectCells(s, 5, 1, "Writing RIP output file....", 0x0C);
  expectCells(s, 6, 1, "Writing ANSI output file....", 0x0E);
  expectCells(s, 7, 1, "Writing ASCII output file....", 0x0D);
  EXPECT_EQ(s.row(8), "");
  EXPECT_EQ(s.row(9), "");
  expectCells(s, 10, 1, "All Done.....", 0x0F);
  EXPECT_TRUE(dir.exists("lastcall.ans"));
}

TEST(Terminal, ThePathIsShownAsTextNotAsControls) {
  REQUIRE_TMUX();
  TempDir dir;
  dir.write("briskole.cfg", "My BBS\r\n\x1b[2J\x1b]0;x\x07/LASTON.DAT\r\nlastcall\r\ny\r\n");
  TmuxSession t(dir.path(), "");
  EXPECT_EQ(t.waitForExit(), 3);
  EXPECT_TRUE(t.waitForText("Please run BRISKOLE CONFIG"));
  AnsiScreen s = t.screen();
  expectCells(s, 4, 1, "Please run BRISKOLE CONFIG, you config file is corrupt/old", 0x0C);
}

class ConfigForm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    dir.makeDir("bbs");
    dir.write("bbs/laston.dat", "");
  }
  TempDir dir;
};

TEST_F(ConfigForm, TheFormCellForCellAndTheFourAnswers) {
  TmuxSession t(dir.path(), "CONFIG");
  ASSERT_TRUE(t.waitFor(formShown));
  ScreenModel expected;
  expected.clear();
  decodeCrunched(expected, formImage(), 0);
  AnsiScreen s = t.screen();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell& cell = expected.cell(row, col);
      ASSERT_EQ(s.text(row, col, 1), utf8(std::string(1, static_cast<char>(cell.ch)))) << row << "," << col;
      ASSERT_EQ(s.at(row, col).pcAttribute(), cell.attr) << row << "," << col;
    }
  }
  expectCursor(t, 8, 47);

  t.type("Bob's Board, the one with a long name");
  t.keys("Enter");
  ASSERT_TRUE(waitCursor(t, 11, 47));
  AnsiScreen afterName = t.screen();
  // Past the field over the shading, in the field's colours, and on past column 80.
  expectCells(afterName, 8, 47, "Bob's Board, the one with a long n", 0x40);
  expectCells(afterName, 9, 1, "ame", 0x40);
  expectCells(afterName, 9, 4, "\xB0\xB0\xB0", 0x0D);

  t.type(dir.file("bbs"));
  t.keys("Enter");
  ASSERT_TRUE(waitCursor(t, 15, 47));
  expectCells(t.screen(), 11, 47, dir.file("bbs").substr(0, 34), 0x70);

  t.type("text/last");
  t.keys("Enter");
  ASSERT_TRUE(waitCursor(t, 18, 68));
  expectCells(t.screen(), 15, 47, "text/last", 0x10);
  t.type("y");
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.row(18).find('y') != std::string::npos; }));
  expectCells(t.screen(), 18, 68, "y", 0x20);
  t.keys("Enter");
  EXPECT_EQ(t.waitForExit(), 0);
  AnsiScreen done = t.screen();
  expectCells(done, 22, 1, "Hang on, writing BRISKOLE.CFG....", 0x09);
  expectCells(done, 23, 1, "All done!  BRISKOLE is ready to GO!", 0x0F);
  expectCells(done, 20, 1, std::string(80, '\xB0'), 0x0D);  // empty lines erase nothing
  EXPECT_EQ(dir.read("briskole.cfg"),
            "\"Bob's Board, the one wit\"\r\n" + completedLastonPath(dir.file("bbs")) + "\r\ntext/last\r\ny\r\n");
  EXPECT_TRUE(restored(t));
}

TEST_F(ConfigForm, LineEditingAndTheBoardNameCut) {
  if (windowsProgram()) GTEST_SKIP() << "wine drops Home and End that come from a terminal";
  TmuxSession t(dir.path(), "CONFIG");
  ASSERT_TRUE(t.waitFor(formShown));
  t.type("Heloo");
  t.keys("Left");
  t.keys("BSpace");
  t.keys("End");
  t.type(" World");
  t.keys("Home");
  t.keys("Insert");
  t.type("J");  // overwrite
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 10) == "Jelo World"; }));
  expectCursor(t, 8, 48);
  t.keys("Escape");
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 11) == "           "; }));
  expectCells(t.screen(), 8, 47, std::string(24, ' '), 0x40);
  t.type("123456789012345678901234567890");
  t.keys("Enter");
  t.type(dir.file("bbs/laston.DAT"));
  t.keys("Enter");
  t.type("out");
  t.keys("Enter");
  t.type("N");
  t.keys("Enter");
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_EQ(dir.read("briskole.cfg"),
            "123456789012345678901234\r\n" + dir.file("bbs/laston.DAT") + "\r\nout\r\nN\r\n");
}

TEST_F(ConfigForm, AMissingLastCallersFileShowsItsPath) {
  dir.write("briskole.cfg", "old\r\n");
  TmuxSession t(dir.path(), "CONFIG");
  ASSERT_TRUE(t.waitFor(formShown));
  t.type("My BBS");
  t.keys("Enter");
  t.type("/nowhere/bbs");
  t.keys("Enter");
  EXPECT_EQ(t.waitForExit(), 1);
  AnsiScreen s = t.screen();
  std::string path = completedLastonPath("/nowhere/bbs");
  expectCells(s, 4, 1, path + " doesn't seem to exist!!!!", 0x0C);
  expectCells(s, 5, 1, path + ": No such file or directory", 0x0C);
  EXPECT_EQ(s.row(3), "");
  EXPECT_EQ(dir.read("briskole.cfg"), "old\r\n");
  EXPECT_TRUE(restored(t));
}

TEST_F(ConfigForm, CtrlCBreaksWithNothingWritten) {
  TmuxSession t(dir.path(), "CONFIG");
  ASSERT_TRUE(t.waitFor(formShown));
  t.type("My BBS");
  t.keys("Enter");
  t.type("/tmp");
  // Under wine Ctrl-C is a signal that overtakes keys still on their way.
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(11, 47, 4) == "/tmp"; }));
  t.keys("C-c");
  EXPECT_EQ(t.waitForExit(), 130);
  EXPECT_TRUE(t.waitForText("*Break*"));
  EXPECT_NE(t.screen().row(11).find("/tmp*Break*"), std::string::npos) << t.screen().row(11);
  EXPECT_EQ(dir.listing(), "bbs");
  EXPECT_TRUE(restored(t));
}

TEST_F(ConfigForm, ASmallTerminalGetsUnsupportedVideoMode) {
  TmuxSession t(dir.path(), "CONFIG", 20, 60);
  EXPECT_TRUE(t.waitForText("Unsupported Video Mode"));
  EXPECT_EQ(t.screen().row(1), "Unsupported Video Mode");
  t.type("Small");
  t.keys("Enter");
  t.type(dir.file("bbs"));
  t.keys("Enter");
  t.type("out");
  t.keys("Enter");
  t.type("y");
  t.keys("Enter");
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_EQ(dir.read("briskole.cfg"), "Small\r\n" + completedLastonPath(dir.file("bbs")) + "\r\nout\r\ny\r\n");
}

TEST_F(ConfigForm, SignalsDuringAnAnswerRestoreTheTerminal) {
  for (const char* sig : {"TERM", "HUP"}) {
    TmuxSession t(dir.path(), "CONFIG");
    ASSERT_TRUE(t.waitFor(formShown));
    t.type("half");
    ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 4) == "half"; }));
    std::string shellPid = t.tmux("display-message -p -t 0 '#{pane_pid}'");
    shell(std::string("pkill -") + sig + " -P " + shellPid.substr(0, shellPid.find('\n')));
    EXPECT_EQ(t.waitForExit(), std::string(sig) == "TERM" ? 143 : 129) << sig;
    EXPECT_TRUE(restored(t)) << sig;
    EXPECT_EQ(dir.listing(), "bbs");
  }
}

}  // namespace
}  // namespace briskole
