// Run mode as a process in a temporary directory, output not a terminal.

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "support/board.h"
#include "support/jam_area.h"
#include "support/record.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// The one record nearly every test here starts from, with recordBytes' defaults. The assertions on
// "JOHN Was a new user" and "JOHN Q PUBLIC" depend on those defaults, and comparing the file with
// these bytes after a run shows that the run left the record alone.
const std::string kJohn = recordBytes();

// What standard output starts with in a run that succeeds and in one that traps. It is kept with
// plain "\n" ends and goes through programLines before any comparison.
const char kRunLines[] =
    "- BRISKOLE v1.20 - By Kestrune\n"
    "\n"
    "Reading Config file.....\n";

// Gives each test a fresh board holding a record but no settings file, so a test must choose its
// settings before run(), and one that chooses none gets the missing-settings trap.
class RunMode : public ::testing::Test {
 protected:
  void SetUp() override { board.withLastCallers(kJohn); }
  ProcessResult run(const std::vector<std::string>& args = {}) { return board.run(args); }
  Board board;
  // Initialised from board, so it must stay declared after it: members are initialised in
  // declaration order.
  const TempDir& dir = board.dir();
};

TEST_F(RunMode, WritesTheThreeBulletins) {
  board.withSettings();
  ProcessResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole output is compared, so an added, missing or reordered line fails the test.
  EXPECT_EQ(r.out, programLines(std::string(kRunLines) +
                                    "Reading LASTON.DAT\n"
                                    "Writing RIP output file....\n"
                                    "Writing ANSI output file....\n"
                                    "Writing ASCII output file....\n"
                                    "\n\n"
                                    "All Done.....\n"));
  EXPECT_EQ(r.err, "");
  // An exact listing: a temporary file left behind by the run would show up here.
  EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
  EXPECT_EQ(board.bulletins(), board.bulletinsFor(kJohn));
  EXPECT_NE(dir.read("text/lastcall.asc").find("JOHN Was a new user"), std::string::npos);
  EXPECT_EQ(dir.read("LASTON.DAT"), kJohn);
}

// Each kind of file a board writes has its own line, once.
TEST_F(RunMode, EachKindOfFileHasALineOfItsOwn) {
  // The lines after the four settings ask for the further outputs. The exact comparison below also
  // fixes their order: the last callers list comes before the three bulletins, the InterBBS files
  // and the web page after them.
  board.withSettings(kTestSettings, "list=text/ten\r\nilcarea=ilc\r\nilclist=text/ilc\r\nilcboards=text/boards\r\n"
                                    "html=text/index.html\r\n");
  // The area must exist before the run, at the path that ilcarea names.
  makeJamArea(dir.file("ilc"));
  ProcessResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, programLines(std::string(kRunLines) +
                                    "Reading LASTON.DAT\n"
                                    "Writing last callers list files....\n"
                                    "Writing RIP output file....\n"
                                    "Writing ANSI output file....\n"
                                    "Writing ASCII output file....\n"
                                    "Writing InterBBS list files....\n"
                                    "Writing board directory files....\n"
                                    "Writing the web page....\n"
                                    "\n\n"
                                    "All Done.....\n"));
}

TEST_F(RunMode, FilesFoundUnderAnotherCase) {
  // Written by hand because the upper-case file name is the point of the test; the path inside it
  // also spells the record in upper case.
  dir.write("BRISKOLE.CFG", "My BBS\r\n" + dir.file("LASTON.DAT") + "\r\ntext/lastcall\r\nn\r\n");
  // SetUp has already written the upper-case record. Were it still there, the exact name would be
  // found and the lower-case file would prove nothing, hence the ASSERT.
  ASSERT_EQ(std::remove(dir.file("LASTON.DAT").c_str()), 0);
  dir.write("laston.dat", kJohn);
  // Read-only, as the run has to manage with reading the record.
  chmod(dir.file("laston.dat").c_str(), 0444);
  ProcessResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  // A last-callers file that is not found gets created empty, so a failed match would show here as
  // a second file, LASTON.DAT.
  EXPECT_EQ(dir.listing(), "BRISKOLE.CFG laston.dat text");
  EXPECT_NE(dir.read("text/lastcall.asc").find("JOHN Q PUBLIC"), std::string::npos);
  EXPECT_EQ(dir.read("laston.dat"), kJohn);
}

#ifndef _WIN32
// Links of the runner's own on the way are followed, for the record and
// for the bulletins alike; the links stay links. (Behind wine, a link to a
// directory is a reparse point of the runner's.)
TEST_F(RunMode, FollowsTheRunnersOwnLinkedDirectories) {
  dir.makeDir("data");
  dir.write("data/LASTON.DAT", kJohn);
  ASSERT_EQ(::symlink("data", dir.file("laston").c_str()), 0);
  ASSERT_EQ(::symlink("text", dir.file("bulletins").c_str()), 0);
  // Both paths go through a link: the record is reached by way of data, and the bulletins must
  // land in text.
  board.withSettings(Settings{"My BBS", "laston/LASTON.DAT", "bulletins/lastcall", "n"});
  ProcessResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(board.bulletins(), board.bulletinsFor(kJohn));
  EXPECT_EQ(dir.listing("text"), "lastcall.ans lastcall.asc lastcall.rip");
  struct stat info {};
  for (const char* link : {"laston", "bulletins"}) {
    SCOPED_TRACE(link);
    // lstat looks at the link itself, where stat would follow it and report the directory behind
    // it.
    EXPECT_EQ(lstat(dir.file(link).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
  }
}
#endif

TEST_F(RunMode, MissingLastCallersFileIsCreatedEmpty) {
  // The board name is an empty line, and new.dat does not exist yet in a directory that does. With
  // a missing directory the run traps instead, as in the table below.
  dir.write("briskole.cfg", "\r\nnew.dat\r\ntext/lastcall\r\nn\r\n");
  ProcessResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("new.dat"), "");
  std::string asc = dir.read("text/lastcall.asc");
  // With no record to read, the bulletins are still written, from empty values: not a new user,
  // speed 0, and "Nope" in the RIP scene.
  EXPECT_NE(asc.find(" Wasn't a new user"), std::string::npos);
  EXPECT_NE(asc.find("Baud Rate :       0"), std::string::npos);
  EXPECT_NE(dir.read("text/lastcall.rip").find("|@7S5ANope|"), std::string::npos);
}

// One failing run. An empty settings string means that no file is written, so this table can not
// express an empty settings file.
struct TrapCase {
  const char* name;
  std::string settings;  // empty: no settings file
  int status;
  const char* message;
  std::string cause;   // the line under the message, after "briskole: "
  bool printsReading;  // got as far as the "Reading <path>" line
};

TEST_F(RunMode, TrapsEndTheRunWithTheirMessage) {
  // Status 2 is a missing settings file, 3 unusable settings or an unusable record, 4 an unusable
  // output path. Strings with a zero byte are given a length, because a plain literal would end at
  // that byte. The last case's first line, 70000 bytes, alone passes 64 KiB (65536).
  TrapCase cases[] = {
      {"no settings file", "", 2, "Can't find BRISKOLE.CFG in the current directory!",
       "briskole.cfg: " + systemReason("No such file or directory"), false},
      {"three lines", "a\r\nLASTON.DAT\r\ntext/x\r\n", 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old",
       "briskole.cfg: the file ends before the fourth setting", false},
      {"last-callers directory missing", "a\r\nnowhere/LASTON.DAT\r\ntext/x\r\ny\r\n", 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old",
       "nowhere/LASTON.DAT: " + systemReason("No such file or directory") +
           " (create the directory nowhere, or give CONFIG the BBS's own path)",
       true},
      {"speed overflows", "a\r\nbad.dat\r\ntext/x\r\ny\r\n", 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old", "bad.dat: the speed \"9E99\" is too large", true},
      {"zero byte in the last-callers path", std::string("a\r\n\"LASTON.DAT\0x\"\r\ntext/x\r\ny\r\n", 29), 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old",
       "briskole.cfg: the last-callers path holds a zero byte", false},
      {"zero byte in the bulletin name", std::string("a\r\nLASTON.DAT\r\n\"LASTON.DAT\0\"\r\ny\r\n", 33), 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old", "briskole.cfg: the bulletin name holds a zero byte",
       false},
      {"output directory missing", "a\r\nLASTON.DAT\r\nnowhere/x\r\ny\r\n", 4,
       "Can't find the path to your output files....", "nowhere/x.rip: " + systemReason("No such file or directory") + " (create the directory nowhere)",
       true},
      {"empty bulletin name", "a\r\nLASTON.DAT\r\n\"\"\r\ny\r\n", 4, "Can't find the path to your output files....",
       "briskole.cfg: the bulletin name is empty or ends in \"/\"", true},
      {"settings beyond 64 KiB", std::string(70000, 'B') + "\r\nLASTON.DAT\r\ntext/x\r\ny\r\n", 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old",
       "briskole.cfg: the four settings do not end within its first 64 KiB", false},
  };
  // Written once for the whole loop, so it appears in every listing below although only the speed
  // case reads it.
  board.withFile("bad.dat", recordBytes({.speed = "9E99"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.settings.empty()) board.withSettingsFile(c.settings);
    ProcessResult r = run();
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(matchesOutput(r.err, programLines(std::string(c.message) + "\nbriskole: " + c.cause + "\n"))) << r.err;
    EXPECT_EQ(r.out.rfind(programLines(kRunLines), 0), 0u);
    // The search starts behind the opening lines, which themselves contain "Reading Config file"
    // and would match every time.
    EXPECT_EQ(r.out.find("Reading ", programLines(kRunLines).size()) != std::string::npos, c.printsReading);
    EXPECT_EQ(r.out.find("All Done"), std::string::npos);
    // Also shows that a missing directory is reported and not created.
    EXPECT_EQ(dir.listing(), c.settings.empty() ? "LASTON.DAT bad.dat text" : "LASTON.DAT bad.dat briskole.cfg text");
    EXPECT_EQ(dir.listing("text"), "");
    // The cases share one board, so each removes its settings. The result is ignored because the
    // first case has no file to remove.
    std::remove(dir.file("briskole.cfg").c_str());
  }
  // The zero-byte cases matter here: cut at that byte, both paths would name the real record.
  EXPECT_EQ(dir.read("LASTON.DAT"), kJohn);
}

// The same cause reads alike wherever the program meets it (on Windows too,
// whose own words differ from POSIX's).
TEST_F(RunMode, AMissingDirectoryReadsAlikeForTheRecordAndTheBulletins) {
  auto reason = [&](const Settings& settings, const std::string& file) {
    board.withSettings(settings);
    ProcessResult r = run();
    std::size_t at = r.err.find("briskole: " + file + ": ");
    EXPECT_NE(at, std::string::npos) << r.err;
    // Without a match, at is npos and the offset below would wrap round, so the whole error text
    // is returned and shows up in the final comparison.
    if (at == std::string::npos) return r.err;
    // The system's words, without the fix, which differs for the two.
    std::string cause = r.err.substr(at + file.size() + 12);
    // The offset above skips "briskole: " (10), the file name and ": " (2). The fix starts at "
    // (", and a text without one is kept whole.
    return cause.substr(0, cause.find(" ("));
  };
  // Each call breaks one path and leaves the other usable. The second failure names the .rip file,
  // the first bulletin to be written.
  std::string record = reason({"a", "nowhere/LASTON.DAT", "text/x", "y"}, "nowhere/LASTON.DAT");
  std::string bulletin = reason({"a", "LASTON.DAT", "nowhere/x", "y"}, "nowhere/x.rip");
  EXPECT_EQ(record, bulletin);
}

TEST_F(RunMode, NothingWrittenBeforeAFailureInTheOutputStage) {
  // The directory text exists, so it is the missing file name after the slash that fails.
  dir.write("briskole.cfg", "a\r\nLASTON.DAT\r\ntext/\r\ny\r\n");
  ProcessResult r = run();
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, programLines("Can't find the path to your output files....\n"
                                "briskole: text/: the bulletin name is empty or ends in \"/\"\n"));
  EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
  EXPECT_EQ(dir.listing("text"), "");
}

// Every new bulletin is written before the first is moved into place: a
// set is never half new.
TEST_F(RunMode, AFailedAsciiBulletinLeavesTheOldSetWhole) {
  board.withSettings();
  dir.write("text/lastcall.rip", "old rip");
  // A directory in the place of the last bulletin makes the run fail only after the RIP and ANSI
  // stages.
  dir.makeDir("text/lastcall.asc");
  ProcessResult r = run();
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err,
            programLines("Can't find the path to your output files....\nbriskole: text/lastcall.asc: Is a directory\n"));
  EXPECT_NE(r.out.find(programLines("Writing ASCII output file....\n")), std::string::npos);
  EXPECT_EQ(dir.read("text/lastcall.rip"), "old rip");
  // No lastcall.ans: the finished ANSI bulletin was not moved into place, and no temporary file
  // stayed behind.
  EXPECT_EQ(dir.listing("text"), "lastcall.asc lastcall.rip");
}

TEST_F(RunMode, AWriteThatFailsHalfWayLeavesTheOldBulletin) {
  if (!fileSizeLimits()) GTEST_SKIP() << "a file-size limit is POSIX's";
  if (windowsProgram()) GTEST_SKIP() << "wine's own server dies under a file-size limit";
  board.withSettings();
  dir.write("text/lastcall.rip", "old rip");
  dir.write("text/lastcall.ans", "old ans");
  dir.write("text/lastcall.asc", "old asc");
  // The RIP scene fits in 1000 bytes, the ANSI picture does not.
  ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true, .fileSizeLimit = 1000});
  EXPECT_EQ(r.status, 4);
  // The error names the ANSI file, so the RIP stage had passed under the limit, yet the old RIP
  // bulletin is still there.
  EXPECT_EQ(r.err, "Can't find the path to your output files....\nbriskole: text/lastcall.ans: File too large\n");
  EXPECT_EQ(dir.read("text/lastcall.rip"), "old rip");
  EXPECT_EQ(dir.read("text/lastcall.ans"), "old ans");
  EXPECT_EQ(dir.read("text/lastcall.asc"), "old asc");
  EXPECT_EQ(dir.listing("text"), "lastcall.ans lastcall.asc lastcall.rip");
}

TEST_F(RunMode, AFailureInsideTheHandlerEndsWithStatus70) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows tests have no POSIX shell and no full device";
#endif
  // The board has no settings, so the run traps, which gives status 2 when the message can be
  // written. Here both streams are full. The redirections cover the program alone, so the shell's
  // echo still reaches the test.
  ProcessResult r = runProcess({"sh", "-c", briskoleShellCommand() + " > /dev/full 2>/dev/full; echo $?"},
                               ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(r.out, "70\n");
}

}  // namespace
}  // namespace briskole
