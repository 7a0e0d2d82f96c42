// Watch mode as a process in a temporary board directory: its log lines,
// its bulletins and how it ends.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "caller/caller_record.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/board.h"
#include "support/jam_area.h"
#include "support/record.h"
#include "support/running_process.h"
#include "support/tracing.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Builds the raw bytes of one caller record; the fields not set here keep the defaults of
// recordBytes. The speed is passed as text, so a test can store one that the program has to
// refuse, such as "9E99".
std::string record(std::int32_t number, const std::string& name, const std::string& speed = "14400") {
  return recordBytes({.number = number, .name = name, .speed = speed});
}

// `briskole WATCH` (or the program with `args`) started in `dir`, behind
// `before` (a command that runs the program, such as strace) when it is given.
RunningProcess watch(const std::string& dir, const std::vector<std::string>& before = {},
                     const std::vector<std::string>& args = {"WATCH"}) {
  // The words of `before` come first, so the wrapper (strace, sh) gets the program and its
  // arguments as its own last arguments and runs them.
  std::vector<std::string> argv = before;
  for (const std::string& word : briskoleCommand()) argv.push_back(word);
  for (const std::string& arg : args) argv.push_back(arg);
  return RunningProcess(argv, ProcessOptions{.dir = dir, .closedInput = true});
}

// The watch's next log line without its time: "out: <text>" or
// "err: <text>", or as RunningProcess::nextLine says there is none.
std::string next(RunningProcess& watching, std::chrono::milliseconds limit = 5s) {
  std::string line = watching.nextLine(limit);
  // Answers such as "(none)" and "(ended)" carry no stream prefix and go back unchanged, so a test
  // can compare with them directly.
  if (line.rfind("out: ", 0) != 0 && line.rfind("err: ", 0) != 0) return line;
  // Group 1 is the stream and group 2 the text after the date and time: "out: 2026-01-02 03:04:05
  // BRISKOLE v1.20 stopped" becomes "out: BRISKOLE v1.20 stopped". Being static, the pattern is
  // compiled once for all calls.
  static const std::regex stamped(R"(^(out|err): \d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*)$)");
  std::smatch m;
  // Both prefixes are five characters long, so substr(5) drops either one. The result no longer
  // tells which stream the line came from; "out: <6>text" becomes "unstamped: <6>text".
  if (!std::regex_match(line, m, stamped)) return "unstamped: " + line.substr(5);
  return m[1].str() + ": " + m[2].str();
}

// The exit status once it has ended; -1 when it has not within `limit`
// (it is then killed).
int status(RunningProcess& watching, std::chrono::milliseconds limit = 5s) {
  return shellStatus(watching.wait(limit));
}

// The line lists the watched files, so it fits only boards with the settings of SetUp; a board
// with an InterBBS area logs a longer one.
const char kStarted[] = "out: BRISKOLE v1.20 watching LASTON.DAT, briskole.cfg";
// The log groups the digits of the caller number (12345 is shown as 12,345) and names the
// bulletins without their text/ directory.
const char kWroteJohn[] = "out: JOHN Q PUBLIC, caller 12,345: wrote lastcall.rip, lastcall.ans, lastcall.asc";

// GoogleTest makes a new fixture object for each test, so each has a board directory of its own
// and nothing that one watch wrote can reach the next test.
class WatchMode : public ::testing::Test {
 protected:
  // The text directory is left empty: bulletins that are already current are not written again at
  // the start, and start() would then wait in vain for the line about John.
  void SetUp() override {
    dir.makeDir("text");
    dir.write("LASTON.DAT", record(12345, "JOHN Q PUBLIC"));
    dir.write("briskole.cfg", settingsFile());
  }
  // Started, with the first update done.
  RunningProcess start() {
    // Reading both lines here means that the first update is over before a test touches the board.
    // The checks are EXPECT because the ASSERT macros can not be used in a function that returns a
    // value.
    RunningProcess watching = watch(dir.path());
    EXPECT_EQ(next(watching), kStarted);
    EXPECT_EQ(next(watching), kWroteJohn);
    return watching;
  }
  // Joined in the order rip, ans, asc, the same as in bulletinsFor, so that one comparison covers
  // all three files.
  std::string bulletins() const {
    return dir.read("text/lastcall.rip") + dir.read("text/lastcall.ans") + dir.read("text/lastcall.asc");
  }
  // The expected text comes from the program's own functions, run here on the raw record. The
  // tests therefore show that the watch used the right record and settings, not that the layout of
  // a bulletin is right.
  static std::string bulletinsFor(const Settings& settings, const std::string& caller) {
    CallerFields fields = deriveCallerFields(decodeCallerRecord(caller), settings);
    return ripBulletin(settings, fields) + ansiBulletin(settings, fields) + asciiBulletin(settings, fields);
  }
  // These have to agree with what settingsFile() writes when it is called without arguments, as
  // SetUp puts that on the disk and the tests compare with bulletins made from these.
  const Settings settings{"My BBS", "LASTON.DAT", "text/lastcall", "y"};
  TempDir dir;
};

TEST_F(WatchMode, ARecordWrittenInPiecesGivesOneUpdateWithTheFinalRecord) {
  RunningProcess watching = start();
  EXPECT_EQ(bulletins(), bulletinsFor(settings, record(12345, "JOHN Q PUBLIC")));
  const std::string mary = record(4711, "MARY SMITH", "2400");
  // Without O_TRUNC the new bytes go over the old ones: until the last piece is written, the file
  // starts with Mary's record and goes on with John's. An update made too early would read that
  // mixture.
  int fd = open(dir.file("LASTON.DAT").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // The size of a record has to be a multiple of 23, because each write takes a full 23 bytes; a
  // remainder would make the last one read past the end of the string. The 50 ms pauses must stay
  // shorter than the watch's quiet period, or an update would come between two pieces.
  for (std::size_t at = 0; at < mary.size(); at += 23) {
    ASSERT_EQ(write(fd, mary.data() + at, 23), 23);
    std::this_thread::sleep_for(50ms);
  }
  close(fd);
  EXPECT_EQ(next(watching), "out: MARY SMITH, caller 4,711: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  // A second line here would mean that one of the pieces, or the watch's own writing, had set off
  // another update.
  EXPECT_EQ(next(watching, 600ms), "(none)");
  EXPECT_EQ(bulletins(), bulletinsFor(settings, mary));
  EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
}

TEST_F(WatchMode, AnUpdateWaitsWhileARunOfTheBoardHoldsItsLock) {
  RunningProcess watching = start();
  const std::string johns = bulletins();
  // The test plays the other run by holding the lock file itself. O_CREAT is there because the
  // file need not exist yet.
  int lock = open(dir.file(".briskole.lock").c_str(), O_RDONLY | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const std::string mary = record(4711, "MARY SMITH");
  dir.write("LASTON.DAT", mary);
  // The change is left waiting well beyond the quiet period, so the silence comes from the lock
  // and not from the watch still settling.
  EXPECT_EQ(next(watching, 1500ms), "(none)");
  // Compared inside EXPECT_TRUE, a failure prints the short message instead of two whole sets of
  // bulletins.
  EXPECT_TRUE(bulletins() == johns) << "written while a run held the lock";
  // Closing the only descriptor releases the flock. The watch was started before the lock file was
  // opened, so it holds no inherited copy that would keep the lock. The update was put off, not
  // dropped: it follows without another change to LASTON.DAT.
  close(lock);
  EXPECT_EQ(next(watching), "out: MARY SMITH, caller 4,711: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  EXPECT_EQ(bulletins(), bulletinsFor(settings, mary));
}

TEST_F(WatchMode, StopSignalsEndItWithStatusZero) {
  for (int sig : {SIGTERM, SIGINT}) {
    // Bulletins that are current would not be written again at the start.
    for (const char* extension : {"rip", "ans", "asc"}) unlink(dir.file(std::string("text/lastcall.") + extension).c_str());
    RunningProcess watching = start();
    watching.signal(sig);
    EXPECT_EQ(next(watching), "out: BRISKOLE v1.20 stopped") << sig;
    EXPECT_EQ(status(watching), 0) << sig;
    // The stop line has to be the last one; anything logged after it would show up here instead of
    // "(ended)".
    EXPECT_EQ(next(watching), "(ended)") << sig;
  }
}

TEST_F(WatchMode, AStopInTheMiddleOfAnUpdateWaitsForItsEnd) {
  if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing;
  // Each rename is held back for 300 ms, so that the update lasts long
  // enough for the stop to come in its middle.
  RunningProcess watching = watch(dir.path(), {"strace", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                                 "inject=rename,renameat,renameat2:delay_enter=300000"});
  EXPECT_EQ(next(watching), kStarted);
  EXPECT_EQ(next(watching), kWroteJohn);
  const std::string mary = record(4711, "MARY SMITH");
  dir.write("LASTON.DAT", mary);
  // The wait has to outlast the quiet period but end before the held renames are through. Shorter,
  // the stop would come before the update began; much longer, after it was done. Either way the
  // test would no longer reach the middle.
  std::this_thread::sleep_for(400ms);  // the quiet period, then into the first rename
  watching.signal(SIGTERM, true);
  // The order of these two lines is the point: the update is reported as complete before the stop
  // is.
  EXPECT_EQ(next(watching), "out: MARY SMITH, caller 4,711: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  EXPECT_EQ(next(watching), "out: BRISKOLE v1.20 stopped");
  EXPECT_EQ(status(watching), 0);
  EXPECT_EQ(bulletins(), bulletinsFor(settings, mary));
  // With -A, ls lists dot files too, so a temporary file left behind by an interrupted rename
  // would appear here.
  EXPECT_EQ(runProcess({"ls", "-A", dir.file("text")}, {}).out, "lastcall.ans\nlastcall.asc\nlastcall.rip\n");
}

TEST_F(WatchMode, AnUpdateUsesTheSettingsReadWhenTheyChangedAndOpensNoSettingsFile) {
  if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing;
  // The trace goes into a directory of its own, since strace writing it into the board directory
  // would itself change what is being watched.
  TempDir log;
  RunningProcess watching =
      watch(dir.path(), {"strace", "-f", "-qq", "-o", log.file("trace"), "-e", "trace=openat,open"});
  EXPECT_EQ(next(watching), kStarted);
  EXPECT_EQ(next(watching), kWroteJohn);
  dir.write("LASTON.DAT", record(4711, "MARY SMITH"));
  EXPECT_EQ(next(watching), "out: MARY SMITH, caller 4,711: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  watching.signal(SIGTERM, true);
  // The trace is read only after the process has ended, when strace has written all of it.
  EXPECT_EQ(status(watching), 0);
  std::string trace = log.read("trace");
  std::size_t opens = 0;
  // The search includes both quotation marks, so it counts opens of exactly this relative path and
  // not longer paths that end in the same name.
  for (std::size_t at = trace.find("\"briskole.cfg\""); at != std::string::npos;
       at = trace.find("\"briskole.cfg\"", at + 1)) {
    ++opens;
  }
  EXPECT_EQ(opens, 1u) << trace;  // when the watch started
}

TEST_F(WatchMode, ACorruptRecordIsLoggedAndTheNextGoodOneWritten) {
  RunningProcess watching = start();
  const std::string johns = bulletins();
  dir.write("LASTON.DAT", record(1, "BAD SPEED", "9E99"));
  EXPECT_EQ(next(watching), "err: Please run BRISKOLE CONFIG, you config file is corrupt/old "
                              "(LASTON.DAT: the speed \"9E99\" is too large)");
  // A record that can not be decoded leaves the former bulletins in place, rather than emptying or
  // half rewriting them.
  EXPECT_EQ(bulletins(), johns);
  dir.write("LASTON.DAT", record(2, "GOOD"));
  // After a failure the next success is announced by a line of its own, with the number of failed
  // tries, before the usual line; here one bad record was tried.
  EXPECT_EQ(next(watching), "out: the update succeeded again, after 1 failed try");
  EXPECT_EQ(next(watching), "out: GOOD, caller 2: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  EXPECT_EQ(bulletins(), bulletinsFor(settings, record(2, "GOOD")));
}

TEST_F(WatchMode, QuietKeepsOnlyTheFailures) {
  const std::string johns = bulletinsFor(settings, record(12345, "JOHN Q PUBLIC"));
  RunningProcess watching = watch(dir.path(), {}, {"-q", "WATCH"});
  // A quiet watch logs no successful update, so the files are polled every 20 ms for up to 5 s. A
  // half-finished set, with a new rip beside an old ans, does not equal `want` and is waited out.
  auto waitFor = [&](const std::string& want) {
    for (Clock::time_point end = Clock::now() + 5s; bulletins() != want && Clock::now() < end;) {
      std::this_thread::sleep_for(20ms);
    }
    return bulletins() == want;
  };
  ASSERT_TRUE(waitFor(johns));
  dir.write("LASTON.DAT", record(1, "BAD SPEED", "9E99"));
  // The first line of all: neither the start nor the update was said.
  EXPECT_EQ(next(watching), "err: Please run BRISKOLE CONFIG, you config file is corrupt/old "
                            "(LASTON.DAT: the speed \"9E99\" is too large)");
  dir.write("LASTON.DAT", record(2, "GOOD"));
  EXPECT_TRUE(waitFor(bulletinsFor(settings, record(2, "GOOD"))));
  // The line about succeeding again after a failed try is left out as well, although a failure
  // came just before.
  EXPECT_EQ(next(watching, 600ms), "(none)");
}

// Under systemd: the journal stamps the lines and reads their priority.
TEST_F(WatchMode, TheJournalGetsPrioritiesInsteadOfTimes) {
  // The extra setting adds the three lastten files to the update, which is why the line below
  // names six.
  dir.write("briskole.cfg", settingsFile(settings, "list=text/lastten\r\n"));
  // "damaged" is seven bytes, less than one whole record: hence the notice of 7 bytes and 0
  // records kept. It supplies a message of a third priority, between the error and the plain
  // information.
  dir.write("briskole.his", "damaged");
  // JOURNAL_STREAM names the pipe that is the program's standard output.
  RunningProcess watching =
      watch(dir.path(), {"sh", "-c", "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/$$/fd/1) exec \"$@\"", "sh"});
  // The program writes a syslog priority in angle brackets where the time would be (<3> error, <5>
  // notice, <6> information), so next() finds no stamp and marks the line as unstamped.
  EXPECT_EQ(next(watching), "unstamped: <6>BRISKOLE v1.20 watching LASTON.DAT, briskole.cfg");
  // Standard output and error are two pipes: their lines may come in either order.
  std::set<std::string> update = {next(watching), next(watching)};
  EXPECT_EQ(update, (std::set<std::string>{
                        "unstamped: <5>briskole: briskole.his was damaged (7 bytes after its last whole record); "
                        "kept its 0 whole records",
                        "unstamped: <6>JOHN Q PUBLIC, caller 12,345: wrote lastcall.rip, lastcall.ans, lastcall.asc, "
                        "lastten.rip, lastten.ans, lastten.asc"}));
  dir.write("LASTON.DAT", record(1, "BAD SPEED", "9E99"));
  EXPECT_EQ(next(watching), "unstamped: <3>Please run BRISKOLE CONFIG, you config file is corrupt/old "
                            "(LASTON.DAT: the speed \"9E99\" is too large)");
}

// A stream the service's children inherit the variable with is not the journal.
TEST_F(WatchMode, AnotherStreamKeepsItsTimes) {
  // Device 1, inode 1 is not the pipe the program writes to, so the variable alone must not switch
  // the format. If it did, next() would return "unstamped: <6>..." instead of the expected lines.
  RunningProcess watching = watch(dir.path(), {"sh", "-c", "JOURNAL_STREAM=1:1 exec \"$@\"", "sh"});
  EXPECT_EQ(next(watching), kStarted);
  EXPECT_EQ(next(watching), kWroteJohn);
}

TEST_F(WatchMode, AFileDeletedShowsNothingUntilItIsBack) {
  RunningProcess watching = start();
  const std::string johns = bulletins();
  // A missing file does not count as a failed update: no err line is logged, and when the file
  // returns, no line about succeeding again comes before the usual one.
  unlink(dir.file("LASTON.DAT").c_str());
  EXPECT_EQ(next(watching, 600ms), "(none)");
  EXPECT_FALSE(dir.exists("LASTON.DAT"));
  EXPECT_EQ(bulletins(), johns);
  dir.write("LASTON.DAT", record(7, "BACK AGAIN"));
  EXPECT_EQ(next(watching), "out: BACK AGAIN, caller 7: wrote lastcall.rip, lastcall.ans, lastcall.asc");
}

TEST_F(WatchMode, EditedSettingsAreFollowed) {
  dir.makeDir("other");
  dir.write("other/LASTON.DAT", record(99, "OTHER NODE"));
  RunningProcess watching = start();
  // A new board name: the bulletins follow.
  dir.write("briskole.cfg", "New Name\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n");
  // The record is the same as before; the changed settings alone are enough for a new update. The
  // watched files stay the same, so no new "watching" line comes first.
  EXPECT_EQ(next(watching), kWroteJohn);
  EXPECT_EQ(bulletins(), bulletinsFor({"New Name", "LASTON.DAT", "text/lastcall", "y"}, record(12345, "JOHN Q PUBLIC")));
  // Another last-callers file: it is watched instead of the old one.
  const Settings other{"New Name", "other/LASTON.DAT", "text/lastcall", "y"};
  dir.write("briskole.cfg", "New Name\r\nother/LASTON.DAT\r\ntext/lastcall\r\ny\r\n");
  EXPECT_EQ(next(watching), "out: watching other/LASTON.DAT, briskole.cfg");
  EXPECT_EQ(next(watching), "out: OTHER NODE, caller 99: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  // The old file is still there and gets a good record, which would be logged if the watch had
  // merely added the new path to its list.
  dir.write("LASTON.DAT", record(1, "OLD FILE"));
  EXPECT_EQ(next(watching, 600ms), "(none)");
  // Settings that can not be read are logged; the last good ones stay.
  dir.write("briskole.cfg", "New Name\r\nLASTON.DAT\r\n");
  EXPECT_EQ(next(watching), "err: Please run BRISKOLE CONFIG, you config file is corrupt/old "
                              "(briskole.cfg: the file ends before the fourth setting)");
  // A fresh record in the other directory proves that both the watched path and the board name of
  // the last readable settings are still in use.
  dir.write("other/LASTON.DAT", record(100, "STILL WATCHED"));
  EXPECT_EQ(next(watching), "out: STILL WATCHED, caller 100: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  EXPECT_EQ(bulletins(), bulletinsFor(other, record(100, "STILL WATCHED")));
}

TEST_F(WatchMode, HangUpReadsTheSettingsAgain) {
  dir.makeDir("elsewhere");
  // A hard link gives the same file a second name, so writing through it changes briskole.cfg
  // without an event for the name in the board directory.
  ASSERT_EQ(link(dir.file("briskole.cfg").c_str(), dir.file("elsewhere/cfg").c_str()), 0);
  RunningProcess watching = start();
  // Changed through a link in another directory, so that no event tells
  // of it before the slow check: only the hang-up does.
  std::string renamed = "Renamed BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n";
  // The file is truncated and rewritten in place. Replacing it by a rename would give
  // elsewhere/cfg a new file and leave briskole.cfg with the old contents.
  int fd = open(dir.file("elsewhere/cfg").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, renamed.data(), renamed.size()), static_cast<ssize_t>(renamed.size()));
  close(fd);
  watching.signal(SIGHUP);
  EXPECT_EQ(next(watching, 2s), "out: reading briskole.cfg again (SIGHUP)");
  EXPECT_EQ(next(watching, 2s), kWroteJohn);
  EXPECT_EQ(bulletins(),
            bulletinsFor({"Renamed BBS", "LASTON.DAT", "text/lastcall", "y"}, record(12345, "JOHN Q PUBLIC")));
}

TEST_F(WatchMode, SettingsThatCanNotBeReadAtTheStartEndIt) {
  struct Case {
    const char* settings;  // nullptr: no settings file
    int status;
    const char* line;
  } cases[] = {
      {nullptr, 2, "err: Can't find BRISKOLE.CFG in the current directory! (briskole.cfg: No such file or directory)"},
      {"a\r\nLASTON.DAT\r\n", 3,
       "err: Please run BRISKOLE CONFIG, you config file is corrupt/old "
       "(briskole.cfg: the file ends before the fourth setting)"},
  };
  for (const Case& c : cases) {
    // Removes the file from SetUp or from the case before, so the first case really starts without
    // any settings.
    unlink(dir.file("briskole.cfg").c_str());
    if (c.settings != nullptr) dir.write("briskole.cfg", c.settings);
    RunningProcess watching = watch(dir.path());
    EXPECT_EQ(next(watching), c.line);
    EXPECT_EQ(status(watching), c.status);
    // The watch has to give up before its first update; the directory is still as empty as SetUp
    // made it.
    EXPECT_EQ(runProcess({"ls", "-A", dir.file("text")}, {}).out, "");
  }
}

TEST_F(WatchMode, ALogThatCanNotBeWrittenEndsItWithStatus70) {
  // Every write to /dev/full fails with "No space left on device". Only the program's standard
  // output goes there: the shell's echo still reaches r.out with the exit status, and the error
  // message reaches r.err.
  ProcessResult r = runProcess({"sh", "-c", briskoleShellCommand() + " WATCH > /dev/full; echo $?"},
                               ProcessOptions{dir.path(), "", true});
  EXPECT_EQ(r.out, "70\n");
  // Searched for and not compared whole, since the message follows other text on its line.
  EXPECT_NE(r.err.find(" briskole: standard output: No space left on device\n"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace briskole

namespace briskole {
namespace {

// The InterBBS list, or the board directory alone, follows the area.
TEST_F(WatchMode, MessagesArrivingInTheInterBbsAreaRewriteItsList) {
  // Each case sets one of the two settings and looks for a different part of the same post: the
  // list shows the caller's name, the board directory the name of the board.
  struct Case {
    const char* setting;
    const char* base;
    const char* shown;  // of the post, in <base>.asc
  } cases[] = {{"ilclist=ilc", "ilc", "Jane Doe"}, {"ilcboards=boards", "boards", "Quiet Modem"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // A board for each case, because the post stays in the area and would already be shown when
    // the next watch started. The fixture's own board only lends its LASTON.DAT.
    TempDir board;
    board.makeDir("text");
    board.write("LASTON.DAT", dir.read("LASTON.DAT"));
    board.makeDir("msgbase");
    makeJamArea(board.file("msgbase/fsx_dat"));
    board.write("briskole.cfg",
                settingsFile(kTestSettings, "ilcarea=msgbase/fsx_dat\r\n" + std::string(c.setting) + "\r\n"));
    const std::string base = c.base;
    const std::string files = base + ".rip, " + base + ".ans, " + base + ".asc";
    RunningProcess watching = watch(board.path());
    EXPECT_EQ(next(watching), "out: BRISKOLE v1.20 watching LASTON.DAT, briskole.cfg, msgbase/fsx_dat.jhr");
    EXPECT_EQ(next(watching),
              "out: JOHN Q PUBLIC, caller 12,345: wrote lastcall.rip, lastcall.ans, lastcall.asc, " + files);
    // The area is still empty here. Without this check, finding the text after the post would not
    // prove that the post brought it.
    EXPECT_EQ(board.read(base + ".asc").find(c.shown), std::string::npos);

    // Another board's caller, as the tosser puts it into the area.
    JamPost post = ilcJamPost(ilcBody({"Jane Doe", "Quiet Modem", "12/20/26", "09:41p", "Oslo", "Linux", "21:1/101"}));
    post.originAddress = "21:1/101";
    appendJamMessage(board.file("msgbase/fsx_dat"), post, 1);
    // The caller record has not changed, so only the files made from the area are written again;
    // the lastcall bulletins are missing from the line, though it still names John.
    EXPECT_EQ(next(watching), "out: JOHN Q PUBLIC, caller 12,345: wrote " + files);
    EXPECT_NE(board.read(base + ".asc").find(c.shown), std::string::npos);
    // One message gives one rewrite; the watch's own reading of the area must not set off another.
    EXPECT_EQ(next(watching, 600ms), "(none)");
  }
}

}  // namespace
}  // namespace briskole
