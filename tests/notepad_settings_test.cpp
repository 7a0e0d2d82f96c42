// A settings file saved by Notepad, read by a whole run: UTF-8 is taken for
// the code-page-437 bytes it spells, UTF-16 fails with its cause. And the
// file CONFIG writes, which Notepad reads and saves back as it is.

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

TEST(NotepadSettings, UTF8IsReadAsCodePage437AndUTF16Fails) {
  struct Case {
    const char* name;
    std::string settings;
    int status;
    std::string shown;  // in the ASCII bulletin, or on standard error
  } cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x95\xAC\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n", 0,
       "Caf\x82 \xCE"},
      {"UTF-8 as Notepad saves it now, without one", "Caf\xC3\xA9 \xE2\x95\xAC\nLASTON.DAT\ntext/lastcall\ny\n", 0,
       "Caf\x82 \xCE"},
      {"code page 437", "Caf\x82 \xCE\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n", 0, "Caf\x82 \xCE"},
      {"a character code page 437 lacks", "Caf\xC3\xA9 \xE2\x82\xAC\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n", 3,
       "briskole: briskole.cfg: line 1 holds U+20AC, which code page 437 does not have"},
      {"UTF-16", std::string("\xFF\xFE" "C\0a\0f\0\xE9\0\r\0\n\0", 14), 3,
       "briskole: briskole.cfg: it is UTF-16 text (save it as UTF-8: in Notepad, File, Save as, with the encoding "
       "UTF-8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.makeDir("text");
    dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
    dir.write("briskole.cfg", c.settings);
    ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_NE(dir.read("text/lastcall.asc").find(c.shown), std::string::npos);
    } else {
      EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
      EXPECT_EQ(dir.listing("text"), "");
    }
  }
}

// Notepad takes a file without a byte-order mark for its ANSI code page:
// CONFIG marks every file that is not ASCII as UTF-8.
TEST(NotepadSettings, ConfigWritesUtf8WithAMarkOnceNotAscii) {
  struct Case {
    const char* name;
    std::string before;  // briskole.cfg before CONFIG
    std::string board;   // the first answer, as typed
    std::string after;   // the first line and the lines after the four, as written
    std::string shown;   // in the ASCII bulletin of the next run
  } cases[] = {
      {"ASCII stays as it was", "", "My BBS", "My BBS|", "My BBS"},
      {"a board name beyond ASCII", "", "Caf\xC3\xA9 \xE2\x95\xAC", "\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x95\xAC|",
       "Caf\x82 \xCE"},
      {"a line after the four beyond ASCII, as Notepad saved it",
       "\xEF\xBB\xBFOld\r\nL\r\nB\r\ny\r\nhide=Jos\xC3\xA9\r\n", "My BBS",
       "\xEF\xBB\xBFMy BBS|hide=Jos\xC3\xA9\r\n", "My BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.makeDir("text");
    dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
    if (!c.before.empty()) dir.write("briskole.cfg", c.before);
    ProcessResult config = runBriskole({"CONFIG"}, ProcessOptions{.dir = dir.path(), .input = c.board + "\n.\ntext/lastcall\ny\n"});
    ASSERT_EQ(config.status, 0) << config.err;
    std::string file = dir.read("briskole.cfg");
    std::string four = "\r\n" + completedLastonPath(".") + "\r\ntext/lastcall\r\ny\r\n";
    std::size_t at = file.find(four);
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_EQ(file.substr(0, at) + "|" + file.substr(at + four.size()), c.after);
    ProcessResult run = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(dir.read("text/lastcall.asc").find(c.shown), std::string::npos);
  }
}

}  // namespace
}  // namespace briskole
