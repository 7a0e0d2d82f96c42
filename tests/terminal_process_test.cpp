// The program in a real 80x25 terminal (tmux): screens, colours, keys.

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include "console/screen_model.h"
#include "screen/crunched_image.h"
#include "screen/form_image.h"
#include "support/process.h"
#include "support/tracing.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// A macro because GTEST_SKIP returns from the function it stands in: from a helper it would leave
// only the helper, and the test would go on without tmux.
#define REQUIRE_TMUX() \
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// Each byte of `cp437` stands for one cell, so its size is the width to read; the text is compared
// in UTF-8, as the terminal gives it. `attr` is a PC text attribute, the foreground in the low
// four bits and the background above them: 0x0C is light red on black. It must hold for every cell
// of the text, blanks included.
void expectCells(const AnsiScreen& screen, int row, int col, const std::string& cp437, int attr) {
  EXPECT_EQ(screen.text(row, col, static_cast<int>(cp437.size())), utf8(cp437)) << "row " << row;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    EXPECT_EQ(screen.at(row, col + static_cast<int>(i)).pcAttribute(), attr)
        << "row " << row << " col " << col + static_cast<int>(i);
  }
}

// The question on row 18 stands for the whole form. Tests wait for it before they type or compare,
// since the program draws while the test runs.
bool formShown(const AnsiScreen& s) { return s.row(18).find("Would you like a pause") != std::string::npos; }

// The form as drawn, with `typed` in the first field: true when every cell
// matches, or the first cell that does not.
::testing::AssertionResult wholeForm(const AnsiScreen& s, const std::string& typed = "") {
  // The expected screen is decoded from the program's own form image, so a change to the form
  // needs no change here. Only `typed` is laid over it, in the colours of the first field.
  ScreenModel expected;
  expected.clear();
  decodeCrunched(expected, formImage(), 0);
  const FormField& name = kFormFields[0];
  for (std::size_t i = 0; i < typed.size(); ++i) {
    expected.putCell(name.row, name.col + static_cast<int>(i), static_cast<unsigned char>(typed[i]), name.attribute());
  }
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell& cell = expected.cell(row, col);
      // Both character and colour must match. The model holds code page 437 bytes and the terminal
      // UTF-8, so each cell is converted before it is compared.
      if (s.text(row, col, 1) != utf8(std::string(1, static_cast<char>(cell.ch))) ||
          s.at(row, col).pcAttribute() != cell.attr) {
        return ::testing::AssertionFailure() << "row " << row << " col " << col << ": " << s.row(row);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Whether the first cell of `text` (ASCII) on the screen is in the
// terminal's default colours (SGR 39 and 49), not in colours a program chose.
bool defaultColoursAt(const AnsiScreen& screen, const std::string& text) {
  // Only the first row that holds `text` counts, and a text found nowhere gives false, so a caller
  // that expects true also learns that it is missing.
  for (int row = 1; row <= 25; ++row) {
    const std::string shown = screen.row(row);
    std::size_t at = shown.find(text);
    if (at == std::string::npos) continue;
    // find() counts bytes, but the cell needs a column. UTF-8 continuation bytes (binary 10xxxxxx)
    // are left out of the count: after one three-byte arrow at the start of a row the offset is 3,
    // one character is counted, and the column is 2.
    int col = 1 + static_cast<int>(std::count_if(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(at),
                                                 [](char c) { return (c & 0xC0) != 0x80; }));
    const ScreenCell& cell = screen.at(row, col);
    return cell.defaultFg && cell.defaultBg;
  }
  return false;
}

// Each case breaks the board at one stage: no settings file, a file with two of the four settings,
// and an output path whose directory is missing. The exit status tells the three apart, and the
// message and its cause stay on rows 4 and 5.
TEST(Terminal, EachRunModeTrapShowsItsMessageOnRow4InLightRed) {
  REQUIRE_TMUX();
  struct Case {
    std::string settings;  // empty: no settings file
    int status;
    std::string message;
    std::string cause;
  } cases[] = {
      {"", 2, "Can't find BRISKOLE.CFG in the current directory!",
       "briskole.cfg: " + systemReason("No such file or directory")},
      {"a\r\nb\r\n", 3, "Please run BRISKOLE CONFIG, you config file is corrupt/old",
       "briskole.cfg: the file ends before the fourth setting"},
      {"a\r\nLASTON.DAT\r\nnowhere/last\r\ny\r\n", 4, "Can't find the path to your output files....",
       "nowhere/last.rip: " + systemReason("No such file or directory")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    TempDir dir;
    if (!c.settings.empty()) dir.write("briskole.cfg", c.settings);
    dir.write("LASTON.DAT", "");  // no notice of its creation below the message
    TmuxSession t(dir.path(), {});
    EXPECT_EQ(t.waitForExit(), c.status);
    AnsiScreen s = t.screen();
    expectCells(s, 4, 1, c.message, 0x0C);
    // The system's own words on Windows: only the file named is compared.
    expectCells(s, 5, 1, c.cause.substr(0, c.cause.find('*')), 0x0C);
    // The rows around the two lines must be empty: the run's usual first lines may not stay on the
    // screen with a trap's message.
    for (int row : {1, 2, 3, 6, 7, 8}) EXPECT_EQ(s.row(row), "") << row;
    int row = 0, col = 0;
    t.cursor(row, col);
    EXPECT_EQ(row, 9);  // after the three empty lines
    EXPECT_TRUE(restored(t));
  }
}

// The two blanks are part of the one argument, so the program itself has to skip them and ignore
// the case.
TEST(Terminal, ConfigInAnyCaseAfterBlanksShowsTheForm) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession t(dir.path(), {"  Config"});
  EXPECT_TRUE(t.waitFor(formShown));
}

// No LASTON.DAT is written first, and the run still has to end with 0 and give its outputs. Every
// line has a colour of its own, from 0x09, light blue, to 0x0F, white, so a colour carried over
// from the line before would be noticed.
TEST(Terminal, RunModeShowsItsLinesInTheirColours) {
  REQUIRE_TMUX();
  TempDir dir;
  dir.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\nlastcall\r\ny\r\n");
  TmuxSession t(dir.path(), {});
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

// The ANSI bulletin as a caller's terminal that follows the VT rules shows
// it: the clear leaves the cursor on row 2 after the bulletin's first
// empty line, so the picture must home it itself to keep its top row.
TEST(Terminal, TheAnsiBulletinKeepsItsTopRow) {
  REQUIRE_TMUX();
  TempDir dir;
  dir.write("LASTON.DAT", "");
  dir.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\nlastcall\r\nn\r\n");
  TmuxSession t(dir.path(), {"-q"});
  ASSERT_EQ(t.waitForExit(), 0);
  ASSERT_TRUE(dir.exists("lastcall.ans"));
  // Quiet in a terminal too: no screen drawn.
  AnsiScreen quiet = t.screen();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(quiet.row(row), "") << row;
  // Replaces the ended program with a shell that prints the bulletin as UTF-8, which tmux expects.
  // The quoting is nested three deep: the directory for the inner script, the script for sh -c,
  // and the whole command for the shell that runs tmux. The final sleep keeps the pane's process
  // alive while the picture is read.
  t.tmux("respawn-pane -k -t 0 -e TERM=xterm-256color " +
         shellQuote("sh -c " + shellQuote("cd " + shellQuote(dir.path()) +
                                          " && iconv -f CP437 -t UTF-8 lastcall.ans && exec sleep 600")));
  // Row 18 must hold something as well as row 20 being empty: before the bulletin is printed both
  // are empty, and the second condition alone would pass too early.
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.row(20).empty() && !s.row(18).empty(); }));
  AnsiScreen s = t.screen();
  // The top stroke of the L of "LAST", bright green on black.
  expectCells(s, 1, 5, "\xDE\xDB", 0x0A);
  // The board's name where the bulletin puts it.
  expectCells(s, 4, 45, "My BBS", 0x0D);
}

TEST(Terminal, CheckColoursItsWords) {
  REQUIRE_TMUX();
  TempDir dir;
  // The missing output directory is what makes CHECK end with 1; the missing LASTON.DAT is only a
  // warning.
  dir.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\nnowhere/lastcall\r\nn\r\n");
  TmuxSession t(dir.path(), {"CHECK"});
  EXPECT_EQ(t.waitForExit(), 1);
  AnsiScreen s = t.screen();
  expectCells(s, 1, 1, "ok", 0x02);
  EXPECT_EQ(s.row(1), "ok   briskole.cfg: found");
  // Gives the row whose text begins with `start`, as rfind from position 0 can match only there.
  // Rows count from 1, so 0 means not found, and the assertions stop the test before that 0 is
  // used as a row.
  auto rowStarting = [&](const std::string& start) {
    for (int row = 1; row <= 25; ++row) {
      if (s.row(row).rfind(start, 0) == 0) return row;
    }
    return 0;
  };
  int warnRow = rowStarting("warn LASTON.DAT: not there");
  ASSERT_NE(warnRow, 0);
  expectCells(s, warnRow, 1, "warn", 0x06);
  int failRow = rowStarting("FAIL nowhere/lastcall.rip");
  ASSERT_NE(failRow, 0);
  expectCells(s, failRow, 1, "FAIL", 0x0C);
  // The word's colour must end with the word: the path from column 6 on is in plain grey.
  expectCells(s, failRow, 6, "nowhere", 0x07);
}

TEST(Terminal, ThePathIsShownAsTextNotAsControls) {
  if (windowsProgram()) GTEST_SKIP() << "Windows allows no control characters in a file name";
  REQUIRE_TMUX();
  TempDir dir;
  // Sent raw, the first sequence would clear the screen and the second set the terminal's title to
  // "x". Both are part of a directory's name, so the program shows them when it names the file it
  // reads.
  const std::string controls = "\x1b[2J\x1b]0;x\x07";
  dir.makeDir(controls);
  dir.write(controls + "/LASTON.DAT", "");
  dir.write("briskole.cfg", "My BBS\r\n" + controls + "/LASTON.DAT\r\nlastcall\r\ny\r\n");
  TmuxSession t(dir.path(), {});
  EXPECT_EQ(t.waitForExit(), 0);
  AnsiScreen s = t.screen();
  // ESC shows as a left arrow and BEL as a bullet; nothing is cleared or retitled.
  EXPECT_EQ(s.row(4), "Reading \u2190[2J\u2190]0;x\u2022/LASTON.DAT");
  // Counted from the source bytes, one cell each: 19 for the plain text and 10 for the controls
  // make 29. The row read back is no measure, as its two arrows and the bullet take three bytes
  // each in UTF-8.
  const int cells = static_cast<int>(std::string("Reading /LASTON.DAT").size() + controls.size());
  for (int col = 1; col <= cells; ++col) EXPECT_EQ(s.at(4, col).pcAttribute(), 0x0A) << col;
  EXPECT_EQ(s.row(1), "- BRISKOLE v1.20 - By Kestrune");
  EXPECT_NE(t.tmux("display-message -p -t 0 '#{pane_title}'"), "x\n");
  expectCells(s, 10, 1, "All Done.....", 0x0F);
}

// Ctrl-C from the terminal: SIGINT on POSIX, the console's control event on
// Windows; either ends the watch with status 0.
TEST(Terminal, CtrlCEndsTheWatch) {
  REQUIRE_TMUX();
  TempDir dir;
  dir.write("LASTON.DAT", "");
  dir.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\nlast\r\ny\r\n");
  TmuxSession t(dir.path(), {});
  // The program alone gets the Ctrl-C, as from an interactive shell.
  t.startShell(dir.path());
  // The typed line shows "status=$?" on the screen, so waiting for "status=0" can be met only by
  // what echo prints after the watch has ended.
  t.typeLine(briskoleShellCommand() + " WATCH; echo status=$?");
  ASSERT_TRUE(t.waitForText("BRISKOLE v1.20 watching")) << t.joinedLines();
  t.keys("C-c");
  EXPECT_TRUE(t.waitForText("status=0"));
  // The three outputs show that the watch did its first writing before it was ended, and that it
  // left no other file. Capitals sort first.
  EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg last.ans last.asc last.rip");
}

// Gives each test a fresh directory with an empty last callers file in bbs, and no settings file.
// A skip in SetUp also keeps the test's body from running, so the tests need no REQUIRE_TMUX.
class ConfigForm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    dir.makeDir("bbs");
    // In small letters on purpose to the tests: the form is given the directory or another
    // spelling, must find this file, and writes the name as LASTON.DAT or as typed.
    dir.write("bbs/laston.dat", "");
  }
  TempDir dir;
};

TEST_F(ConfigForm, TheFormCellForCellAndTheFourAnswers) {
  const FormField& name = kFormFields[0];
  const FormField& laston = kFormFields[1];
  const FormField& bulletins = kFormFields[2];
  const FormField& pause = kFormFields[3];
  TmuxSession t(dir.path(), {"CONFIG"});
  ASSERT_TRUE(t.waitFor(formShown));
  EXPECT_TRUE(wholeForm(t.screen()));
  EXPECT_TRUE(cursorAt(t, name.row, name.col));

  // 37 characters for a field of 24. From column 47 the row has room for 34, so the last three,
  // "ame", wrap to the start of the next row, and the shading goes on at column 4 there.
  t.type("Bob's Board, the one with a long name");
  t.keys("Enter");
  ASSERT_TRUE(t.waitForCursor(laston.row, laston.col));
  AnsiScreen afterName = t.screen();
  // Past the field over the shading, in the field's colours, and on past column 80.
  expectCells(afterName, name.row, name.col, "Bob's Board, the one with a long n", name.attribute());
  expectCells(afterName, name.row + 1, 1, "ame", name.attribute());
  expectCells(afterName, name.row + 1, 4, "\xB0\xB0\xB0", 0x0D);

  t.type(dir.file("bbs"));
  t.keys("Enter");
  ASSERT_TRUE(t.waitForCursor(bulletins.row, bulletins.col));
  // A temporary directory's path can be longer than the row: only the 34 cells up to column 80 are
  // compared, and the file below shows the whole path.
  expectCells(t.screen(), laston.row, laston.col, dir.file("bbs").substr(0, 34), laston.attribute());

  t.type("text/last");
  t.keys("Enter");
  ASSERT_TRUE(t.waitForCursor(pause.row, pause.col));
  expectCells(t.screen(), bulletins.row, bulletins.col, "text/last", bulletins.attribute());
  t.type("y");
  ASSERT_TRUE(t.waitFor([&](const AnsiScreen& s) { return s.row(pause.row).find('y') != std::string::npos; }));
  expectCells(t.screen(), pause.row, pause.col, "y", pause.attribute());
  t.keys("Enter");
  EXPECT_EQ(t.waitForExit(), 0);
  AnsiScreen done = t.screen();
  expectCells(done, 22, 1, "Hang on, writing BRISKOLE.CFG....", 0x09);
  expectCells(done, 23, 1, "All done!  BRISKOLE is ready to GO!", 0x0F);
  expectCells(done, 20, 1, std::string(80, '\xB0'), 0x0D);  // empty lines erase nothing
  // The name is cut to 24 characters only when it is kept, not on the screen. It has a comma and
  // is written in quotes; the names without one in the other tests are written bare.
  EXPECT_EQ(dir.read("briskole.cfg"),
            "\"Bob's Board, the one wit\"\r\n" + completedLastonPath(dir.file("bbs")) + "\r\ntext/last\r\ny\r\n");
  EXPECT_TRUE(restored(t));
}

TEST_F(ConfigForm, KeysTypedBeforeTheFormAreKept) {
  TmuxSession t(dir.path(), {});
  t.startShell(dir.path());
  // The keys wait in the terminal while the program starts and draws.
  t.typeLine("sleep 1; " + briskoleShellCommand() + " CONFIG");
  t.type("My BBS");
  ASSERT_TRUE(t.waitFor(formShown));
  // The seventh cell must be blank, so nothing follows the six characters kept. The cursor is then
  // at column 47 + 6 = 53.
  EXPECT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 7) == "My BBS "; })) << t.screen().row(8);
  EXPECT_TRUE(cursorAt(t, 8, 53));
}

TEST_F(ConfigForm, LineEditingAndTheBoardNameCut) {
  if (windowsProgram()) GTEST_SKIP() << "wine drops Home and End that come from a terminal";
  TmuxSession t(dir.path(), {"CONFIG"});
  ASSERT_TRUE(t.waitFor(formShown));
  // Left puts the cursor before the last o and the backspace takes the o in front of it, leaving
  // "Helo"; End and the typed text give "Helo World". Home, Insert and J then replace the H, so
  // the cursor stands one past the field's start, at column 48.
  t.type("Heloo");
  t.keys("Left");
  t.keys("BSpace");
  t.keys("End");
  t.type(" World");
  t.keys("Home");
  t.keys("Insert");
  t.type("J");  // overwrite
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 10) == "Jelo World"; }));
  EXPECT_TRUE(cursorAt(t, 8, 48));
  t.keys("Escape");
  // Eleven blanks, one more than the old text had, and then the field's 24 cells are checked for
  // its own colours: clearing the line must not clear the field.
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 11) == "           "; }));
  expectCells(t.screen(), 8, 47, std::string(24, ' '), 0x40);
  // Thirty digits, of which the file keeps the first 24, ending in 1234.
  t.type("123456789012345678901234567890");
  t.keys("Enter");
  // The path names the file already, so nothing is added, and its mixed spelling is kept in the
  // settings though the file on disk is laston.dat.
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
  // Earlier settings that must come through untouched: the form ends on the missing file before it
  // writes anything.
  dir.write("briskole.cfg", "old\r\n");
  TmuxSession t(dir.path(), {"CONFIG"});
  ASSERT_TRUE(t.waitFor(formShown));
  t.type("My BBS");
  t.keys("Enter");
  t.type("/nowhere/bbs");
  t.keys("Enter");
  EXPECT_EQ(t.waitForExit(), 1);
  AnsiScreen s = t.screen();
  std::string path = completedLastonPath("/nowhere/bbs");
  expectCells(s, 4, 1, path + " doesn't seem to exist!!!!", 0x0C);
  // The system's own words on Windows: only the file named is compared.
  const std::string cause = path + ": " + systemReason("No such file or directory");
  // Where the cause has no '*', find gives npos and substr keeps all of it; otherwise the
  // comparison stops in front of the '*'.
  expectCells(s, 5, 1, cause.substr(0, cause.find('*')), 0x0C);
  EXPECT_EQ(s.row(3), "");
  EXPECT_EQ(dir.read("briskole.cfg"), "old\r\n");
  EXPECT_TRUE(restored(t));
}

TEST_F(ConfigForm, CtrlCBreaksWithNothingWritten) {
  TmuxSession t(dir.path(), {"CONFIG"});
  ASSERT_TRUE(t.waitFor(formShown));
  t.type("My BBS");
  t.keys("Enter");
  t.type("/tmp");
  // Under wine Ctrl-C is a signal that overtakes keys still on their way.
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(11, 47, 4) == "/tmp"; }));
  t.keys("C-c");
  // 130 is 128 + 2, the status a shell gives for SIGINT.
  EXPECT_EQ(t.waitForExit(), 130);
  EXPECT_TRUE(t.waitForText("*Break*"));
  // The notice has to come right behind the typed text, where the cursor was, and not on a line of
  // its own.
  EXPECT_NE(t.screen().row(11).find("/tmp*Break*"), std::string::npos) << t.screen().row(11);
  EXPECT_EQ(dir.listing(), "bbs");
  EXPECT_TRUE(restored(t));
}

TEST_F(ConfigForm, AQuoteIsNotTaken) {
  TmuxSession t(dir.path(), {"CONFIG"});
  ASSERT_TRUE(t.waitFor(formShown));
  t.type("Say \"hi\"");
  // The blank in the seventh cell shows that the closing quote was dropped as well as the opening
  // one.
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 7) == "Say hi "; }));
  t.keys("Enter");
  t.type(dir.file("bbs"));
  t.keys("Enter");
  t.type("out");
  t.keys("Enter");
  t.type("y");
  t.keys("Enter");
  EXPECT_EQ(t.waitForExit(), 0);
  EXPECT_EQ(dir.read("briskole.cfg"), "Say hi\r\n" + completedLastonPath(dir.file("bbs")) + "\r\nout\r\ny\r\n");
}

TEST_F(ConfigForm, ASmallTerminalGetsOnePromptALine) {
  struct Size {
    int rows, cols;
  };
  // One size far too small and one that lacks a single row and column of 80x25, to hold the limit
  // exactly.
  for (const Size size : {Size{20, 60}, Size{24, 79}}) {
    const int rows = size.rows, cols = size.cols;
    TmuxSession t(dir.path(), {"CONFIG"}, rows, cols);
    EXPECT_TRUE(t.waitForText("Unsupported Video Mode"));
    EXPECT_EQ(t.screen().row(1), "Unsupported Video Mode");
    // One answer for each entry of kFormFields, in the same order; the loop below indexes both
    // with i.
    const std::string answers[] = {"Small", dir.file("bbs"), "out", "y"};
    std::string lines = "Unsupported Video Mode\n";
    for (std::size_t i = 0; i < kFormFields.size(); ++i) {
      const FormField& field = kFormFields[i];
      std::string prompt = std::string(field.question) + " (" + std::to_string(field.limit) + " Characters MAX) : ";
      // The expected text keeps the blank after the colon, since an answer follows it. While the
      // prompt is awaited that blank has to go, because joinedLines drops trailing blanks: the
      // prompt less its last character and a line end mean that nothing has been typed yet.
      lines += prompt + answers[i] + "\n";
      // The prompt wraps in the terminal itself: nothing is cut at its edge.
      ASSERT_TRUE(t.waitFor([&](const AnsiScreen&) { return t.joinedLines(cols).find(prompt.substr(0, prompt.size() - 1) + "\n") != std::string::npos; }))
          << prompt << "\n" << t.joinedLines(cols);
      t.type(answers[i]);
      t.keys("Enter");
    }
    EXPECT_EQ(t.waitForExit(), 0);
    lines += "\n\n\nHang on, writing BRISKOLE.CFG....\nAll done!  BRISKOLE is ready to GO!\n";
    // Only the beginning is compared, as the pane's history can go on after the program's last
    // line.
    EXPECT_EQ(t.joinedLines(cols).substr(0, lines.size()), lines) << rows << "x" << cols;
    EXPECT_EQ(dir.read("briskole.cfg"), "Small\r\n" + completedLastonPath(dir.file("bbs")) + "\r\nout\r\ny\r\n");
    EXPECT_TRUE(restored(t));
  }
}

// The default action of these signals would leave the terminal raw. The program has to put it back
// and still end so that the shell sees the signal: 143 for TERM, which is 15. The faults are sent
// with kill as well, so no case needs a real one.
TEST_F(ConfigForm, EveryEndingSignalRestoresTheTerminal) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX signals: wine ends a Windows program on them";
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP},     {"QUIT", SIGQUIT}, {"USR1", SIGUSR1}, {"USR2", SIGUSR2},
               {"ALRM", SIGALRM}, {"PIPE", SIGPIPE},   {"ABRT", SIGABRT}, {"SEGV", SIGSEGV}, {"BUS", SIGBUS},
               {"FPE", SIGFPE},   {"ILL", SIGILL},     {"TRAP", SIGTRAP}, {"SYS", SIGSYS},   {"XCPU", SIGXCPU},
               {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF}, {"IO", SIGIO},   {"PWR", SIGPWR},   {"RTMIN", SIGRTMIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession t(dir.path(), {"CONFIG"});
    ASSERT_TRUE(t.waitFor(formShown));
    t.type("half");
    ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 4) == "half"; }));
    // Leaves the cursor hidden and autowrap off, so that restored() fails unless the program sets
    // both again and not just the terminal's modes.
    t.hideCursorAndWrap();
    shell("kill -" + std::to_string(c.number) + " " + t.programPid());
    EXPECT_EQ(t.waitForExit(), 128 + c.number);
    EXPECT_TRUE(restored(t));
    // A fault's core file, where the limit lets one be written, is the system's.
    unlink(dir.file("core").c_str());
    // The half-typed answer must not have led to a settings file.
    EXPECT_EQ(dir.listing(), "bbs");
  }
}

// As nohup and cron start it: a signal ignored at the start stays ignored.
TEST_F(ConfigForm, ASignalIgnoredAtTheStartStaysIgnored) {
  if (windowsProgram()) GTEST_SKIP() << "POSIX signals: wine ends a Windows program on them";
  for (const char* name : {"TERM", "HUP", "INT"}) {
    SCOPED_TRACE(name);
    // The shell ignores the signal before it starts the program, and an ignored signal stays
    // ignored across exec. A program that set its handler without looking at what it inherited
    // would end here.
    TmuxSession t(dir.path(), {"CONFIG"}, 25, 80, std::string("trap '' ") + name);
    ASSERT_TRUE(t.waitFor(formShown));
    t.type("half");
    ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 4) == "half"; }));
    shell(std::string("kill -") + name + " " + t.programPid());
    // -1 is the answer hoped for: still running after half a second. The rest of the form is then
    // filled in to show that it works on with the text typed before the signal.
    EXPECT_EQ(t.waitForExit(std::chrono::milliseconds(500)), -1) << "ended by the ignored signal";
    t.keys("Enter");
    t.typeLine(dir.file("bbs"));
    t.typeLine("out");
    t.typeLine("y");
    EXPECT_EQ(t.waitForExit(), 0);
    EXPECT_EQ(dir.read("briskole.cfg"), "half\r\n" + dir.file("bbs") + "/LASTON.DAT\r\nout\r\ny\r\n");
  }
}

TEST_F(ConfigForm, SigintOutsideAReadRestoresTheTerminal) {
  if (windowsProgram()) GTEST_SKIP() << "strace would see wine's writes, not the program's";
  if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing;
  // The signal comes as a refresh is written, in raw mode: the form before
  // the first key is awaited, or the echo of a key that was read.
  for (int write : {1, 2}) {
    // The first write is the form itself, so that round needs no key. The second comes only once a
    // key has been echoed, so the test must wait for the form and type one.
    TmuxSession t(dir.path(), {});
    t.startShell(dir.path());
    // strace sends SIGINT at the numbered write call, a moment no kill from the test could hit
    // reliably. It ends as its program did, so the status echoed is the program's.
    t.typeLine("sh -c " + shellQuote("strace -qq -o /dev/null -e trace=write -e inject=write:signal=INT:when=" +
                                      std::to_string(write) + " " + briskoleShellCommand() +
                                      " CONFIG; echo status=$?"));
    if (write == 2) {
      ASSERT_TRUE(t.waitFor(formShown));
      t.type("x");
    }
    EXPECT_TRUE(t.waitForText("status=130")) << write;
    EXPECT_EQ(t.joinedLines().find("*Break*"), std::string::npos) << write << ": died of the signal, not in an answer";
    EXPECT_TRUE(givenBack(t)) << write;
    EXPECT_EQ(dir.listing(), "bbs");
  }
}

TEST_F(ConfigForm, AStopGivesTheTerminalBackAndFgRedrawsTheForm) {
  if (windowsProgram()) GTEST_SKIP() << "Windows has no job control";
  TmuxSession t(dir.path(), {});
  t.startShell(dir.path());
  // The program alone is the job, as the shell's stop and fg see it.
  t.typeLine(briskoleShellCommand() + " CONFIG");
  ASSERT_TRUE(t.waitFor(formShown));
  t.type("half");
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 4) == "half"; }));
  std::string pid = t.programPid();
  for (const char* how : {"Ctrl-Z", "SIGTSTP"}) {
    // Repeated in each round, because fg has the program set the terminal up again. Without it
    // givenBack() could pass though the stop restored neither the cursor nor autowrap.
    t.hideCursorAndWrap();
    if (std::string(how) == "Ctrl-Z") {
      t.keys("C-z");
    } else {
      shell("kill -TSTP " + pid);
    }
    // The terminal may be looked at only once the program is stopped; before that it can still be
    // giving the modes back.
    ASSERT_TRUE(processStopped(pid)) << how;
    EXPECT_TRUE(givenBack(t)) << how;
    // Wipes the screen behind the program's back, so the form seen after fg must have been drawn
    // anew and not left from before.
    shell("printf '\\033[2J' > " + shellQuote(t.paneTty()));
    t.typeLine("fg");
    EXPECT_TRUE(t.waitFor([](const AnsiScreen& s) { return wholeForm(s, "half"); })) << wholeForm(t.screen(), "half");
    EXPECT_TRUE(rawModes(t)) << how;
    EXPECT_TRUE(cursorAt(t, 8, 51));
  }
  // One more character shows that the line being edited came through both stops: "half" becomes
  // "half!" in the settings.
  t.type("!");
  t.keys("Enter");
  t.typeLine(dir.file("bbs"));
  t.typeLine("out");
  t.typeLine("y");
  ASSERT_TRUE(t.waitForText("All done!"));
  t.typeLine("echo status=$?");
  EXPECT_TRUE(t.waitForText("status=0"));
  EXPECT_EQ(dir.read("briskole.cfg"), "half!\r\n" + dir.file("bbs") + "/LASTON.DAT\r\nout\r\ny\r\n");
  EXPECT_TRUE(givenBack(t));
}

TEST_F(ConfigForm, AResizeRedrawsAtOnce) {
  if (windowsProgram()) GTEST_SKIP() << "wine does not see a terminal's resize";
  TmuxSession t(dir.path(), {"CONFIG"});
  ASSERT_TRUE(t.waitFor(formShown));
  t.type("half");
  ASSERT_TRUE(t.waitFor([](const AnsiScreen& s) { return s.text(8, 47, 4) == "half"; }));
  // What the terminal showed is gone; no key is typed after the resizes.
  shell("printf '\\033[2J' > " + shellQuote(t.paneTty()));
  t.tmux("resize-window -t 0 -x 60 -y 20");
  // Four shading cells and 42 of the question put the answer at column 47, and with "half" the row
  // ends at column 50, so it fits in 60 columns uncut.
  const std::string shown = utf8(std::string(4, '\xB0') + "Enter your BBS Name (24 Characters MAX) : half");
  ASSERT_TRUE(t.waitFor([&](const AnsiScreen& s) { return s.row(8) == shown; })) << t.screen().row(8);
  t.tmux("resize-window -t 0 -x 80 -y 25");
  // Back at full size the whole form must return, the rows and columns cut off before included,
  // with the answer still in its field.
  EXPECT_TRUE(t.waitFor([](const AnsiScreen& s) { return wholeForm(s, "half"); })) << wholeForm(t.screen(), "half");
  EXPECT_TRUE(cursorAt(t, 8, 51));
}

TEST(Terminal, TheShellGetsItsDefaultColoursBack) {
  REQUIRE_TMUX();
  // A Windows console keeps the shell's colours itself: the program draws
  // cells and never changes them.
  if (windowsProgram()) {
    GTEST_SKIP() << "wine's console leaves the terminal in the colours of the last cell it drew until its console "
                    "host ends, which can be after the shell has written again";
  }
  TempDir dir;
  dir.write("LASTON.DAT", "");
  TmuxSession t(dir.path(), {});
  t.startShell(dir.path());
  struct Case {
    const char* name;
    std::string settings;  // empty: none
    const char* status;
  } cases[] = {{"run mode, all done in white", "My BBS\r\nLASTON.DAT\r\nlast\r\ny\r\n", "status=0"},
               {"a trap's message, grey at the end", "", "status=2"}};
  // One terminal serves both cases, so the settings of the first are removed before the second,
  // which needs none. In the first round there is nothing to remove, and unlink's failure is
  // ignored.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(dir.file("briskole.cfg").c_str());
    if (!c.settings.empty()) dir.write("briskole.cfg", c.settings);
    // clear takes away the status line of the round before. The colours are judged on the text
    // echo prints after the program, which sets none itself and so shows what the program left
    // behind.
    t.typeLine("clear; " + briskoleShellCommand() + "; echo status=$?");
    ASSERT_TRUE(t.waitForText(c.status));
    EXPECT_TRUE(defaultColoursAt(t.screen(), c.status)) << t.capture();
  }
}

}  // namespace
}  // namespace briskole
