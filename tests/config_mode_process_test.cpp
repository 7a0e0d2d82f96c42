// Configuration mode as a process with its answers on a pipe.

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Runs the program once in CONFIG mode inside dir with the answers as its whole standard input, so
// a test sets up files first, calls this, then inspects status, both output streams and the
// directory.
ProcessResult configure(const TempDir& dir, const std::string& answers) {
  ProcessOptions options;
  options.dir = dir.path();
  options.input = answers;
  // An empty string asks for closed input instead of an empty pipe; the first row of
  // EarlyEndOfInputWritesNothing depends on this.
  options.closedInput = answers.empty();
  return runBriskole({"CONFIG"}, options);
}

// The answers mix line endings on purpose: LF, CRLF, and a last one with no line end at all. All
// four must still be taken, and each settings line must end in CRLF.
TEST(ScriptedConfig, WritesTheSettingsFile) {
  TempDir dir;
  dir.makeDir("bbs");
  dir.write("bbs/laston.dat", "");
  ProcessResult r = configure(dir, "My BBS, the best one\n" + dir.file("bbs") + "\r\n" + dir.file("bbs/text/lastcall") + "\nyes");
  EXPECT_EQ(r.status, 0) << r.err;
  // The name comes back in double quotes because it holds a comma. The second answer named only a
  // directory, so the file holds the completed path to the last-callers file in it.
  EXPECT_EQ(dir.read("briskole.cfg"), "\"My BBS, the best one\"\r\n" + completedLastonPath(dir.file("bbs")) + "\r\n" +
                                          dir.file("bbs/text/lastcall") + "\r\nyes\r\n");
  // Standard output repeats the directory as it was typed; the completed path shows up only in the
  // settings file.
  EXPECT_EQ(r.out, programLines("My BBS, the best one\n" + dir.file("bbs") + "\n" + dir.file("bbs/text/lastcall") +
                                "\nyes\n\n\n\nHang on, writing BRISKOLE.CFG....\n"
                                "All done!  BRISKOLE is ready to GO!\n"));
}

// The form checks only the last-callers file; a directory for the output
// that is not there yet is said once the settings are written.
TEST(ScriptedConfig, SaysWhichOutputDirectoryIsNotThereYet) {
  // The rows pin which directories are reported: a bare file name needs none, a directory shared
  // by bulletins and list is named once, and two missing ones come in the order bulletins, then
  // list. In the InterBBS row, echo/ilc brings no message although echo is missing too.
  struct Case {
    const char* row;
    const char* bulletins;
    const char* ownLines;  // after the four settings of an existing briskole.cfg
    std::string err;
  } cases[] = {
      {"there", "text/lastcall", "", ""},
      {"the current directory", "lastcall", "", ""},
      {"bulletins", "news/lastcall", "", "briskole: news does not exist yet; create it before the first run\n"},
      {"the list's", "text/lastcall", "list=lists/lastten\r\n",
       "briskole: lists does not exist yet; create it before the first run\n"},
      {"both, once", "news/lastcall", "count=5\r\nlist=news/lastten\r\n",
       "briskole: news does not exist yet; create it before the first run\n"},
      {"both", "news/lastcall", "list=lists/lastten\r\n",
       "briskole: news does not exist yet; create it before the first run\n"
       "briskole: lists does not exist yet; create it before the first run\n"},
      {"the feed's and the InterBBS list's", "text/lastcall",
       "json=web/callers.json\r\nilcarea=echo/ilc\r\nilclist=ilc/list\r\n",
       "briskole: web does not exist yet; create it before the first run\n"
       "briskole: ilc does not exist yet; create it before the first run\n"},
      {"bad own lines say nothing of the list", "text/lastcall", "lst=lists/lastten\r\n", ""},
  };
  // Each row gets a fresh directory, so a settings file from one row can't affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TempDir dir;
    dir.makeDir("text");
    dir.write("LASTON.DAT", "");
    // The letters a to d stand in for the four old settings that the answers replace; the row's
    // own lines follow them and decide which further directories are looked at.
    dir.write("briskole.cfg", std::string("a\r\nb\r\nc\r\nd\r\n") + c.ownLines);
    ProcessResult r = configure(dir, "My BBS\n" + dir.path() + "\n" + c.bulletins + "\ny\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, programLines(c.err));
    // Only the tail is compared: a missing directory is a notice, and the run still ends as a
    // success with status 0.
    EXPECT_EQ(r.out.substr(r.out.size() - programLines("GO!\n").size()), programLines("GO!\n"));
    // The listing also proves that the program did not create the directories it reported.
    EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
  }
}

// Thirty digits go in and the first 24 are stored. The directory is given with a trailing slash,
// which the expected path is completed from as well.
TEST(ScriptedConfig, BoardNameCutTo24Bytes) {
  TempDir dir;
  dir.write("LASTON.DAT", "");
  ProcessResult r = configure(dir, "123456789012345678901234567890\n" + dir.path() + "/\nout\ny\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("briskole.cfg"),
            "123456789012345678901234\r\n" + completedLastonPath(dir.path() + "/") + "\r\nout\r\ny\r\n");
}

// Three answers of four are still too few: the settings are written only after the last one. The
// rows share one directory because no run may change it.
TEST(ScriptedConfig, EarlyEndOfInputWritesNothing) {
  TempDir dir;
  dir.write("LASTON.DAT", "");
  struct Case {
    std::string answers;
    int given;
  } cases[] = {{"", 0}, {"My BBS\n", 1}, {"My BBS\n" + dir.path() + "\nout\n", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    ProcessResult r = configure(dir, c.answers);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.out.substr(r.out.size() - programLines("*Break*\n").size()), programLines("*Break*\n"));
    EXPECT_EQ(r.err, programLines("briskole: standard input ended after " + std::to_string(c.given) +
                                  " of 4 answers; nothing written\n"));
    EXPECT_EQ(dir.listing(), "LASTON.DAT");
  }
}

// A refused answer ends the run with status 1 and leaves the old file untouched. The message
// starts with the completed path when answer 3 or 4 is at fault, but with nothing when it is
// answer 1, since no path had been taken by then.
TEST(ScriptedConfig, AnAnswerThatCanNotBeKeptWritesNothing) {
  TempDir dir;
  dir.write("LASTON.DAT", "");
  dir.write("briskole.cfg", "old\r\n");
  const std::string path = completedLastonPath(dir.path());
  const std::string first = "standard input: answer 1 (the BBS name)";
  const std::string third = "standard input: answer 3 (the bulletins' path and name)";
  const std::string fourth = "standard input: answer 4 (the pause)";
  const std::string quote = " holds a double quote (\"), which briskole.cfg can not keep";
  // The limit counts characters, not bytes: 250 x's and six two-byte characters make 256
  // characters in 262 bytes. A board name of 256 is refused, not cut to 24. E9h alone is an
  // incomplete UTF-8 sequence, and ED A0 80 would encode a surrogate, which UTF-8 forbids.
  struct Case {
    std::string answers;
    std::string message;
    std::string cause;
  } cases[] = {
      {std::string(256, 'B') + "\n" + dir.path() + "\nout\ny\n", " doesn't seem to exist!!!!",
       first + " is longer than 255 characters"},
      {"My BBS\n" + dir.path() + "\n" + std::string(250, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\ny\n",
       path + " doesn't seem to exist!!!!", third + " is longer than 255 characters"},
      {"\"The Edge\" BBS\n" + dir.path() + "\nout\ny\n", " doesn't seem to exist!!!!", first + quote},
      {"My BBS\n" + dir.path() + "\nout\n\"y\"\n", path + " doesn't seem to exist!!!!", fourth + quote},
      {"Caf\xE9\n" + dir.path() + "\nout\ny\n", " doesn't seem to exist!!!!", first + " is not UTF-8 text"},
      {"My BBS\n" + dir.path() + "\nout\xED\xA0\x80\ny\n", path + " doesn't seem to exist!!!!",
       third + " is not UTF-8 text"},
      // Keys that are no text: stored without them, the answer would be another.
      {"My BBS\n" + dir.path() + "\nlast \x1b[D call\ny\n", path + " doesn't seem to exist!!!!",
       third + " holds the control byte 1Bh (ESC, as an arrow or function key sends it)"},
      {"My\tBBS\n" + dir.path() + "\nout\ny\n", " doesn't seem to exist!!!!",
       first + " holds the control byte 09h (tab)"},
      {"My BBS\n" + dir.path() + "\nout\ny\x7f\n", path + " doesn't seem to exist!!!!",
       fourth + " holds the control byte 7Fh (DEL)"},
      {"My BBS\x07\n" + dir.path() + "\nout\ny\n", " doesn't seem to exist!!!!", first + " holds the control byte 07h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    ProcessResult r = configure(dir, c.answers);
    EXPECT_EQ(r.status, 1) << c.answers;
    EXPECT_EQ(r.err, programLines(c.message + "\nbriskole: " + c.cause + "\n")) << c.answers;
    EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg");
    EXPECT_EQ(dir.read("briskole.cfg"), "old\r\n");
  }
}

// The other side of the limit: 250 x's and five two-byte characters are exactly 255 characters,
// though 260 bytes, and are stored whole.
TEST(ScriptedConfig, AnAnswerOf255CharactersIsKept) {
  TempDir dir;
  dir.write("LASTON.DAT", "");
  const std::string base = std::string(250, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
  ProcessResult r = configure(dir, "My BBS\n" + dir.path() + "\n" + base + "\ny\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // With non-ASCII text in an answer, the file is expected to begin with the UTF-8 byte order mark
  // EF BB BF; the ASCII-only settings in the other tests have none.
  EXPECT_EQ(dir.read("briskole.cfg"), "\xEF\xBB\xBFMy BBS\r\n" + completedLastonPath(dir.path()) + "\r\n" + base +
                                          "\r\ny\r\n");
}

TEST(ScriptedConfig, MissingLastCallersFileLeavesTheOldSettings) {
  TempDir dir;
  dir.write("BRISKOLE.CFG", "old\r\nsettings\r\nstay\r\ny\r\n");
  ProcessResult r = configure(dir, "My BBS\n" + dir.path() + "/nowhere\nout\ny\n");
  EXPECT_EQ(r.status, 1);
  // The completed path is expected twice on standard error, in the program's own message and again
  // in the cause.
  std::string path = completedLastonPath(dir.path() + "/nowhere");
  EXPECT_TRUE(matchesOutput(r.err, programLines(path + " doesn't seem to exist!!!!\nbriskole: " + path + ": " +
                                                systemReason("No such file or directory") + "\n")))
      << r.err;
  EXPECT_EQ(dir.listing(), "BRISKOLE.CFG");
  EXPECT_EQ(dir.read("BRISKOLE.CFG"), "old\r\nsettings\r\nstay\r\ny\r\n");
}

// The upper-case file name must survive: the listing would show a second, lower-case file if the
// program wrote under a name of its own. The second answer names a file here, not a directory, so
// it is stored without completion.
TEST(ScriptedConfig, ExistingSettingsAreReplacedInPlace) {
  TempDir dir;
  dir.write("BRISKOLE.CFG", "old\r\nsettings\r\nstay\r\ny\r\n");
  dir.write("callers.DAT", "");
  ProcessResult r = configure(dir, "New\n" + dir.file("callers.DAT") + "\nout\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.listing(), "BRISKOLE.CFG callers.DAT");
  EXPECT_EQ(dir.read("BRISKOLE.CFG"), "New\r\n" + dir.file("callers.DAT") + "\r\nout\r\nn\r\n");
}

TEST(ScriptedConfig, AFailedWriteKeepsTheOldSettings) {
  if (!fileSizeLimits()) GTEST_SKIP() << "a file-size limit is POSIX's";
  TempDir dir;
  dir.write("briskole.cfg", "old\r\nsettings\r\nstay\r\ny\r\n");
  dir.write("LASTON.DAT", "");
  ProcessOptions options;
  options.dir = dir.path();
  options.input = "My BBS\n" + dir.path() + "\nout\ny\n";
  // The first line, "My BBS" with its CRLF, already takes 8 bytes, so the path after it can't fit
  // into 10 and the write has to fail.
  options.fileSizeLimit = 10;
  // Called directly because configure() has no way to pass the limit. The lower-case argument
  // selects the same mode as CONFIG.
  ProcessResult r = runBriskole({"config"}, options);
  EXPECT_EQ(r.status, 5);
  EXPECT_TRUE(matchesOutput(r.err, programLines("Can't write BRISKOLE.CFG in the current directory!\nbriskole: briskole.cfg: " +
                                                systemReason("File too large") + "\n")))
      << r.err;
  // No partly written or temporary file may stay behind after the failure.
  EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg");
  EXPECT_EQ(dir.read("briskole.cfg"), "old\r\nsettings\r\nstay\r\ny\r\n");
}

}  // namespace
}  // namespace briskole
