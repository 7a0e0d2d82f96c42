// Run mode on a shared board, watched from outside: the system calls of a
// run (strace) and the notice below the drawn screen (tmux). Host builds only.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "support/board.h"
#include "support/record.h"
#include "support/tmux.h"
#include "support/tracing.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// A sparse record with caller number 5 and a name. The fixture starts each board with it, and the
// race test lets another node deliver the same bytes, so the expected bulletins can be worked out
// from it.
const std::string kRecord =
    recordBytes({.number = 5, .name = "JOHN", .location = "", .speed = "", .time = "", .newUser = 0});

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper function it
// would leave the helper and let the test go on.
#define REQUIRE_STRACE()                                                   \
  if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing

// Splits at line feeds; a line feed at the very end adds no empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A board ready to run, together with the means to watch a run's system calls. A test calls
// traced, then searches trace, and may pass a call's number back to strace to make that very call
// fail or wait in the next run.
class TracedBoard : public ::testing::Test {
 protected:
  void SetUp() override { board.withSettings().withLastCallers(kRecord); }
  // Runs the program under strace with `options` (strace's own) in the
  // board; the trace is kept in `trace`.
  ProcessResult traced(const std::vector<std::string>& options) {
    // Signal lines are switched off so that they do not shift the numbers callNumber gives. The
    // trace goes to a file, which keeps it out of the standard error that the tests compare.
    std::vector<std::string> argv{"strace", "-f", "-qq", "-e", "signal=none", "-o", log.file("trace")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(briskoleBinary());
    ProcessOptions run;
    run.dir = dir.path();
    run.closedInput = true;
    ProcessResult r = runProcess(argv, run);
    trace = lines(log.read("trace"));
    return r;
  }
  // The 1-based number of the first traced call whose line holds `text`.
  int callNumber(const std::string& text) const {
    // strace's when= counts from 1 too, so the result can be used there directly, provided that
    // only one kind of call was traced. 0 means that no line matched.
    for (std::size_t i = 0; i < trace.size(); ++i) {
      if (trace[i].find(text) != std::string::npos) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  void removeBulletins() {
    // The result of unlink is ignored, so a bulletin that is not there does no harm.
    for (const char* name : {"text/lastcall.rip", "text/lastcall.ans", "text/lastcall.asc"}) unlink(dir.file(name).c_str());
  }
  // ls -A lists dot files as well, which matters because the temporary names begin with a dot.
  std::string listing(const char* sub) { return runProcess({"ls", "-A", dir.file(sub)}, {}).out; }

  Board board;
  const TempDir& dir = board.dir();
  // A directory apart from the board's, so that the trace never shows up among the board's files.
  TempDir log;
  std::vector<std::string> trace;
};

TEST_F(TracedBoard, TemporaryFilesAreUnguessableAndARunWithNothingNewCreatesNone) {
  REQUIRE_STRACE();
  const std::vector<std::string> files{"-e", "trace=openat,open,creat,rename,renameat,renameat2,link,linkat"};
  ASSERT_EQ(traced(files).status, 0);
  // Matches only a successful exclusive creation with mode 0600, of a name such as
  // ".lastcall.rip.0123456789abcdef.tmp"; the second group holds the 16 hex digits.
  const std::regex temporary(
      R"(openat\(\d+, "\.lastcall\.(rip|ans|asc)\.([0-9a-f]{16})\.tmp", )"
      R"(O_WRONLY\|O_CREAT\|O_EXCL\|O_NOFOLLOW\|O_CLOEXEC, 0600\) = \d+$)");
  std::set<std::string> randomParts;
  int renames = 0;
  for (const std::string& line : trace) {
    std::smatch m;
    if (std::regex_search(line, m, temporary)) randomParts.insert(m[2]);
    if (line.find("rename") != std::string::npos) ++renames;
  }
  // A set, so a random part used for two bulletins would leave 2 here instead of 3.
  EXPECT_EQ(randomParts.size(), 3u) << log.read("trace");
  EXPECT_EQ(renames, 3);

  // The same record again: nothing is created, renamed or linked.
  ASSERT_EQ(traced(files).status, 0);
  for (const std::string& line : trace) {
    // The lock file is opened to be created if missing; it is there.
    if (line.find("\".briskole.lock\"") != std::string::npos) continue;
    EXPECT_EQ(line.find("O_CREAT"), std::string::npos) << line;
    EXPECT_EQ(line.find("rename"), std::string::npos) << line;
    EXPECT_EQ(line.find("link"), std::string::npos) << line;
  }
}

TEST_F(TracedBoard, ATakenTemporaryNameIsDrawnAgainABoundedNumberOfTimes) {
  REQUIRE_STRACE();
  // An undisturbed run first, to learn which openat creates the RIP bulletin's temporary file. If
  // it is the 12th, when=12 then hits exactly that call.
  ASSERT_EQ(traced({"-e", "trace=openat"}).status, 0);
  // The dot at the end makes this match the temporary name and not the bulletin itself.
  int first = callNumber("lastcall.rip.");
  ASSERT_GT(first, 0);
  std::string expected = dir.read("text/lastcall.rip");
  const std::string taken = "inject=openat:error=EEXIST:when=" + std::to_string(first);

  // With the bulletins still in place and the record unchanged, the run would create no temporary
  // file and the injected error would hit some other call or none.
  removeBulletins();
  ProcessResult once = traced({"-e", "trace=openat", "-e", taken});
  EXPECT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(dir.read("text/lastcall.rip"), expected);
  EXPECT_EQ(listing("text"), "lastcall.ans\nlastcall.asc\nlastcall.rip\n");

  removeBulletins();
  // The plus sign makes that openat and each one after it fail, so every newly drawn name is taken
  // as well. The run has to give up with an error instead of trying for ever.
  ProcessResult always = traced({"-e", "trace=openat", "-e", taken + "+"});
  EXPECT_EQ(always.status, 4);
  EXPECT_EQ(always.err, "Can't find the path to your output files....\n"
                        "briskole: text/lastcall.rip: File exists\n");
  EXPECT_EQ(listing("text"), "");
}

TEST_F(TracedBoard, LosingTheRaceToCreateTheLastCallersFileIsNoError) {
  REQUIRE_STRACE();
  // Without the record, the run has to create the file, and the trace shows which openat does it.
  unlink(dir.file("LASTON.DAT").c_str());
  ASSERT_EQ(traced({"-e", "trace=openat"}).status, 0);
  int create = callNumber("\"LASTON.DAT\", O_WRONLY|O_CREAT|O_EXCL");
  ASSERT_GT(create, 0);
  // Puts the board back to how the first run found it. The old trace has to go too, because the
  // script below searches that file for the creating call and would find the earlier one at once.
  unlink(dir.file("LASTON.DAT").c_str());
  unlink(log.file("trace").c_str());
  removeBulletins();

  // The run is held just before it creates the file; meanwhile another
  // node's BBS puts its record there.
  dir.write("LASTON.DAT.new", kRecord);
  // The creating call is held for 500000 microseconds, half a second. The script polls the trace
  // every 10 ms, giving up after about 500 tries, and moves the record into place once the call
  // appears. Its last command is wait, so its status is that of the run.
  std::string script =
      "strace -f -qq -e signal=none -o " + shellQuote(log.file("trace")) +
      " -e trace=openat -e inject=openat:delay_enter=500000:when=" + std::to_string(create) + " " +
      shellQuote(briskoleBinary()) + " </dev/null >/dev/null & run=$!\n"
      "i=0; until grep -q 'LASTON.DAT\", O_WRONLY|O_CREAT|O_EXCL' " + shellQuote(log.file("trace")) +
      " 2>/dev/null || [ $i -gt 500 ]; do i=$((i + 1)); sleep 0.01; done\n"
      "mv LASTON.DAT.new LASTON.DAT\n"
      "wait $run\n";
  ProcessOptions options;
  options.dir = dir.path();
  options.closedInput = true;
  ProcessResult r = runProcess({"sh", "-c", script}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");  // not the run that created it
  // Proof that the race took place: the run did try to create the file and found it there. Had the
  // record arrived earlier, the other checks could pass without it.
  EXPECT_NE(log.read("trace").find("\"LASTON.DAT\", O_WRONLY|O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC, 0666) = -1 EEXIST"),
            std::string::npos)
      << log.read("trace");
  // Index 2 is the ASCII bulletin. It has to show the other node's record and not the blank one of
  // a newly created file.
  EXPECT_EQ(dir.read("text/lastcall.asc"), board.bulletinsFor(kRecord)[2]);
}

TEST(SharedBoardTerminal, TheNoticeOfACreatedFileComesBelowTheScreen) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  Board board;
  // new.dat does not exist, so the run creates it and has something to report.
  board.withSettings({"My BBS", "new.dat", "text/lastcall", "y"});
  const TempDir& dir = board.dir();
  TmuxSession t(dir.path(), {});
  // The screen is read only after the program has ended, when the notice has been written.
  EXPECT_EQ(t.waitForExit(), 0);
  AnsiScreen s = t.screen();
  const char* rows[] = {"- BRISKOLE v1.20 - By Kestrune",
                        "",
                        "Reading Config file.....",
                        "Reading new.dat",
                        "Writing RIP output file....",
                        "Writing ANSI output file....",
                        "Writing ASCII output file....",
                        "",
                        "",
                        "All Done.....",
                        "briskole: new.dat did not exist; created it empty"};
  // Screen rows count from 1 and the array from 0, so row 11 is checked against rows[10], the
  // notice directly below "All Done.....".
  for (int row = 1; row <= 11; ++row) EXPECT_EQ(s.row(row), rows[row - 1]) << row;
  EXPECT_EQ(dir.read("new.dat"), "");
}

}  // namespace
}  // namespace briskole
