// briskole SHOW with standard output not a terminal: the final screen as
// 25 lines of text, at once, and the files it refuses.

#include <gtest/gtest.h>

#include <cstdlib>

#include "bulletin/html_page.h"
#include "support/golden.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Closed standard input shows that SHOW needs no key when its output is captured. The run must end
// with status 0, say nothing on standard error and print the kept text exactly.
TEST(Show, PlainOutputOfTheExampleArt) {
  TempDir dir;
  dir.write("lastcall.ans", readSourceFile("tests/golden/example-art/lastcall.ans"));
  ProcessResult r = runBriskole({"SHOW", "lastcall.ans"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string kept = "tests/golden/example-art/show-lastcall.txt";
  // With the variable set, the kept file is replaced before the next line reads it, so that run
  // compares the output with itself. Look over the rewritten file before keeping it.
  if (std::getenv("BRISKOLE_WRITE_GOLDEN")) writeSourceFile(kept, r.out);
  EXPECT_EQ(r.out, programLines(readSourceFile(kept)));
}

TEST(Show, WithoutAFileTheBulletinOfTheSettingsWithoutWaiting) {
  TempDir dir;
  dir.makeDir("text");
  dir.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n");
  // The cursor jump to row 3, column 5 gives two empty rows and four spaces. Byte DB is the full
  // block in CP437, and 1A ends the art, so SAUCE00 must not show.
  dir.write("text/lastcall.ans", "\x1b[2J\x1b[3;5H\x1b[1;33mHello \xDB\r\n%PA\r\nafter the pause\x1A" "SAUCE00");
  // Keys waiting on standard input are left alone: nothing waits for one.
  ProcessResult r = runBriskole({"show"}, ProcessOptions{.dir = dir.path(), .input = "x"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Rows 1 to 5 are two blanks, the greeting, the blank row where %PA stood and the last text; 20
  // more line ends make 25.
  EXPECT_EQ(r.out, programLines("\n\n    Hello \u2588\n\nafter the pause\n" + std::string(20, '\n')));
}

// The page of a display file, titled with its own name, and nothing else
// on standard output: what a sysop puts on the web.
TEST(Show, AWebPageOfTheFile) {
  TempDir dir;
  dir.makeDir("art");
  const std::string art = readSourceFile("tests/golden/example-art/lastcall.ans");
  dir.write("art/lastcall.ans", art);
  ProcessResult r =
      runBriskole({"SHOW", "--html", "art/lastcall.ans"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // A plain comparison, so that a failure prints the first 400 bytes and not two whole pages.
  EXPECT_TRUE(r.out == displayPage("lastcall.ans", art)) << r.out.substr(0, 400);
}

TEST(Show, WhatItRefuses) {
  TempDir dir;
  // The name ends in .ans, so the refusal must come from its being a directory.
  dir.makeDir("dir.ans");
  dir.write("scene.RIP", "!|*");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    // The start of standard error, not all of it: "briskole: dir.ans: " leaves the system's reason
    // open.
    std::string err;
  } cases[] = {
      {"a RIPscrip scene", {"SHOW", "scene.RIP"}, 64,
       "briskole: scene.RIP: a RIPscrip scene needs a RIP terminal; SHOW plays .ans and .asc files\n"},
      {"two files", {"SHOW", "a.ans", "b.ans"}, 64, "briskole: SHOW shows one file: SHOW [--html] [FILE]\n"},
      {"a page of a RIPscrip scene", {"SHOW", "--html", "scene.RIP"}, 64, "briskole: scene.RIP: a RIPscrip scene"},
      {"a page without SHOW", {"--html"}, 64, "briskole: --html goes with SHOW: briskole SHOW --html [FILE]\n"},
      {"a page of a run", {"-q", "--html", "x"}, 64, "briskole: --html goes with SHOW"},
      {"a page of a missing file", {"SHOW", "--html", "none.ans"}, 66, "briskole: none.ans: no such file\n"},
      {"a missing file", {"SHOW", "none.ans"}, 66, "briskole: none.ans: no such file\n"},
      {"a directory", {"SHOW", "dir.ans"}, 66, "briskole: dir.ans: "},
      {"no settings to name the bulletin", {"SHOW"}, 66, "briskole: briskole.cfg: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = runBriskole(c.args, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    // Searching backwards from position 0 can match only there, which makes this a starts-with
    // check.
    EXPECT_EQ(r.err.rfind(programLines(c.err), 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace briskole
