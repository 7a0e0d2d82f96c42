// Run mode on a busy multi-node board: runs at the same moment, kills from
// outside, odd files where the settings or the record should be, and runs
// with nothing new to write.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bulletin/bulletins.h"
#include "caller/caller_fields.h"
#include "caller/history.h"
#include "support/board.h"
#include "support/record.h"
#include "support/running_process.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const Settings kBoard = kTestSettings;
const std::string kSettings = settingsFile(kBoard);

// The three bulletins as they are for `caller`.
std::vector<std::string> bulletinsOf(int caller) {
  CallerFields fields = deriveCallerFields(decodeCallerRecord(callerRecords(caller, caller)), kBoard);
  return {ripBulletin(kBoard, fields), ansiBulletin(kBoard, fields), asciiBulletin(kBoard, fields)};
}

std::vector<std::string> bulletinsIn(const TempDir& dir) {
  return {dir.read("text/lastcall.rip"), dir.read("text/lastcall.ans"), dir.read("text/lastcall.asc")};
}

// As the BBS would put a new record in place, but whole: a reader never sees
// half of it, so a mixed set can only come from the runs themselves.
void putRecord(const TempDir& dir, int caller) {
  dir.write("LASTON.DAT.new", callerRecords(caller, caller));
  ASSERT_EQ(rename(dir.file("LASTON.DAT.new").c_str(), dir.file("LASTON.DAT").c_str()), 0);
}

// Starts the program in `dir`, with `input` on standard input.
RunningProcess start(const std::string& dir, const std::vector<std::string>& args = {}, const std::string& input = "") {
  return startBriskole(args, ProcessOptions{.dir = dir, .input = input});
}

// The exit status, 128 + the signal that ended it, or -1 when it was still
// running after `limit` (it is killed then).
int finish(RunningProcess run, std::chrono::milliseconds limit = 15s) { return shellStatus(run.wait(limit)); }

// Behind an emulator or a sanitizer a run takes tens of milliseconds, not
// one: fewer rounds keep the tests short there.
int rounds(int full) {
  static const bool slow = [] {
    TempDir empty;
    auto quickest = Clock::duration::max();
    for (int i = 0; i < 3; ++i) {
      auto began = Clock::now();
      finish(start(empty.path()));
      quickest = std::min(quickest, Clock::now() - began);
    }
    return quickest > 5ms;
  }();
  return slow ? full / 4 : full;
}

class SharedBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.makeDir("text");
    dir.write("briskole.cfg", kSettings);
  }
  std::string listing(const char* sub) { return runProcess({"ls", "-A", dir.file(sub)}, {}).out; }
  TempDir dir;
};

// Each round, `nodes` nodes put their caller's record in place one after
// the other and start a run at once; `afterRound(round)` looks at the board
// once they are all done. Callers are numbered from 0, round by round.
void logOffTogether(const TempDir& dir, int rounds, int nodes, const std::function<void(int)>& afterRound) {
  for (int round = 0; round < rounds; ++round) {
    std::vector<RunningProcess> runs;
    for (int node = 0; node < nodes; ++node) {
      putRecord(dir, round * nodes + node);
      runs.push_back(start(dir.path()));
    }
    for (RunningProcess& run : runs) EXPECT_EQ(finish(std::move(run)), 0) << "round " << round;
    afterRound(round);
  }
}

TEST_F(SharedBoard, NodesThatLogOffTogetherLeaveTheNewestCallerInAllThree) {
  const int kRounds = rounds(30), kNodes = 10;
  int mixed = 0;
  logOffTogether(dir, kRounds, kNodes, [&](int round) {
    if (bulletinsIn(dir) != bulletinsOf(round * kNodes + kNodes - 1)) ++mixed;
  });
  EXPECT_EQ(mixed, 0) << "rounds whose bulletins do not all name the newest caller";
  EXPECT_EQ(listing("text"), "lastcall.ans\nlastcall.asc\nlastcall.rip\n");
}

TEST_F(SharedBoard, NodesThatLogOffTogetherKeepEachCallerOnceAndInOrder) {
  dir.write("briskole.cfg", kSettings + "list=text/lastten\r\n");
  const int kRounds = rounds(20), kNodes = 10;
  logOffTogether(dir, kRounds, kNodes, [](int) {});
  // A run reads the newest record of its turn, so a caller may be missed
  // when nodes log off together, but none is kept twice or out of order,
  // and the last one is there.
  History history = parseHistory(dir.read("briskole.his"));
  ASSERT_EQ(history.droppedBytes, 0u);
  std::vector<int> callers;
  for (const HistoryEntry& entry : history.entries) {
    callers.push_back(decodeCallerRecord(std::string_view(entry.record.data(), entry.record.size())).callerNumber);
  }
  ASSERT_FALSE(callers.empty());
  EXPECT_TRUE(std::is_sorted(callers.begin(), callers.end()) &&
              std::adjacent_find(callers.begin(), callers.end()) == callers.end());
  EXPECT_EQ(callers.back(), kRounds * kNodes - 1);
  EXPECT_LE(callers.size(), 100u);
  EXPECT_EQ(listing("text"),
            "lastcall.ans\nlastcall.asc\nlastcall.rip\nlastten.ans\nlastten.asc\nlastten.rip\n");
}

// Every signal that ends a run from outside and can be held.
const std::vector<int> kEndingSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM,
                                         SIGPIPE, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

// Starts runs with `startRun(k)` and kills each at a random moment with
// the signals in turn; `check(k)` looks at what is left. Returns how many
// were killed before their end.
int killAtRandomMoments(const std::function<RunningProcess(int)>& startRun, const std::function<void(int)>& check,
                        const std::vector<int>& kSignals = kEndingSignals) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> delayUs(0, 2500);
  int killed = 0;
  for (int k = 0; k < rounds(200); ++k) {
    RunningProcess run = startRun(k);
    usleep(static_cast<useconds_t>(delayUs(random)));
    int sig = kSignals[k % kSignals.size()];
    run.signal(sig);
    int status = finish(std::move(run));
    // Configuration mode takes an interrupt during an answer as *Break*.
    EXPECT_TRUE(status == 0 || status == 128 + sig || (sig == SIGINT && status == 130))
        << k << ": " << status << " after " << strsignal(sig);
    if (status != 0) ++killed;
    check(k);
    if (::testing::Test::HasFailure()) break;
  }
  return killed;
}

TEST_F(SharedBoard, AKillAtAnyMomentLeavesNoTemporaryFileAndWholeFiles) {
  putRecord(dir, 1);
  ASSERT_EQ(finish(start(dir.path())), 0);
  // Two callers in turn, so that every run has bulletins to replace.
  int killed = killAtRandomMoments(
      [&](int k) {
        putRecord(dir, k % 2);
        return start(dir.path());
      },
      [&](int k) {
        ASSERT_EQ(listing("text"), "lastcall.ans\nlastcall.asc\nlastcall.rip\n") << "kill " << k;
        std::vector<std::string> now = bulletinsIn(dir);
        ASSERT_TRUE(now == bulletinsOf(k % 2) || now == bulletinsOf(1 - k % 2)) << "kill " << k;
      });
  std::cout << "run mode: " << killed << " of " << rounds(200) << " runs killed before the end\n";
  EXPECT_GT(killed, rounds(20));

  auto answers = [&](int k) { return "Board " + std::to_string(k % 2) + "\n" + dir.path() + "\ntext/lastcall\ny\n"; };
  auto settings = [&](int k) {
    return "Board " + std::to_string(k % 2) + "\r\n" + dir.file("LASTON.DAT") + "\r\ntext/lastcall\r\ny\r\n";
  };
  dir.write("briskole.cfg", settings(1));
  killed = killAtRandomMoments(
      [&](int k) { return start(dir.path(), {"CONFIG"}, answers(k)); },
      [&](int k) {
        ASSERT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text") << "kill " << k;
        std::string now = dir.read("briskole.cfg");
        ASSERT_TRUE(now == settings(k) || now == settings(k + 1)) << "kill " << k << ": " << now;
      });
  std::cout << "configuration mode: " << killed << " of " << rounds(200) << " runs killed before the end\n";
  EXPECT_GT(killed, rounds(20));
}

TEST_F(SharedBoard, WhatRunsKilledOutrightLeaveTheNextRunRemoves) {
  dir.write("briskole.cfg", std::string(kSettings) + "list=text/lastten\r\n");
  putRecord(dir, 1);
  ASSERT_EQ(finish(start(dir.path())), 0);
  // Files of other names that only look alike are not the program's.
  const char* others[] = {"text/.lastcall.rip.0123456789abcdeX.tmp", "text/.lastcall.rip.tmp",
                          "text/.other.rip.0123456789abcdef.tmp", "text/lastcall.rip.0123456789abcdef.tmp"};
  for (const char* other : others) dir.write(other, "not ours");
  killAtRandomMoments(
      [&](int k) {
        putRecord(dir, k % 2);
        return start(dir.path());
      },
      [](int) {}, {SIGKILL});
  // The next caller's run: one with nothing new looks at no directory.
  putRecord(dir, 2);
  ASSERT_EQ(finish(start(dir.path())), 0);
  EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg briskole.his text");
  EXPECT_EQ(dir.listing("text"),
            ".lastcall.rip.0123456789abcdeX.tmp .lastcall.rip.tmp .other.rip.0123456789abcdef.tmp "
            "lastcall.ans lastcall.asc lastcall.rip lastcall.rip.0123456789abcdef.tmp lastten.ans lastten.asc "
            "lastten.rip");
}

TEST_F(SharedBoard, OddFilesInsteadOfTheSettingsOrTheRecordFailAtOnce) {
  ASSERT_EQ(mkfifo(dir.file("fifo.dat").c_str(), 0644), 0);
  dir.makeDir("folder.dat");
  const std::string corrupt = "Please run BRISKOLE CONFIG, you config file is corrupt/old";
  struct Case {
    const char* name;
    std::string settingsLink;  // briskole.cfg is a link to this
    std::string settings;
    std::vector<std::string> args;
    std::string answers;
    int status;
    std::string message;
    std::string cause;
  } cases[] = {
      {"settings a FIFO", "fifo.dat", "", {}, "", 2, "Can't find BRISKOLE.CFG in the current directory!",
       "briskole.cfg: not a regular file (a FIFO)"},
      {"settings /dev/zero", "/dev/zero", "", {}, "", 2, "Can't find BRISKOLE.CFG in the current directory!",
       "briskole.cfg: not a regular file (a character device)"},
      {"settings a directory", "folder.dat", "", {}, "", 2, "Can't find BRISKOLE.CFG in the current directory!",
       "briskole.cfg: Is a directory"},
      {"record a FIFO", "", "a\r\nfifo.dat\r\ntext/x\r\ny\r\n", {}, "", 3, corrupt,
       "fifo.dat: not a regular file (a FIFO)"},
      {"record /dev/zero", "", "a\r\n/dev/zero\r\ntext/x\r\ny\r\n", {}, "", 3, corrupt,
       "/dev/zero: not a regular file (a character device)"},
      {"configuration: a FIFO ending in dat", "", "", {"CONFIG"}, "a\n" + dir.file("fifo.dat") + "\nout\ny\n", 1,
       dir.file("fifo.dat") + " doesn't seem to exist!!!!", dir.file("fifo.dat") + ": not a regular file (a FIFO)"},
      {"configuration: a directory ending in dat", "", "", {"CONFIG"}, "a\n" + dir.file("folder.dat") + "\nout\ny\n",
       1, dir.file("folder.dat") + " doesn't seem to exist!!!!", dir.file("folder.dat") + ": Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(dir.file("briskole.cfg").c_str());
    if (!c.settingsLink.empty()) {
      ASSERT_EQ(symlink(c.settingsLink.c_str(), dir.file("briskole.cfg").c_str()), 0);
    }
    if (!c.settings.empty()) dir.write("briskole.cfg", c.settings);
    auto began = Clock::now();
    ProcessResult r = start(dir.path(), c.args, c.answers).wait(5s);
    EXPECT_LT(Clock::now() - began, 1s);
    EXPECT_EQ(shellStatus(r), c.status);
    EXPECT_EQ(r.err, c.message + "\nbriskole: " + c.cause + "\n");
    EXPECT_EQ(listing("text"), "");
  }
  EXPECT_EQ(dir.listing(), "fifo.dat folder.dat text");
}

TEST_F(SharedBoard, ASecondRunWithTheSameRecordLeavesTheBulletinsAlone) {
  putRecord(dir, 7);
  auto run = [&] {
    ProcessOptions options;
    options.dir = dir.path();
    options.closedInput = true;
    return runBriskole({}, options);
  };
  auto stamps = [&] {
    std::vector<std::pair<ino_t, std::pair<time_t, long>>> out;
    for (const char* name : {"text/lastcall.rip", "text/lastcall.ans", "text/lastcall.asc"}) {
      struct stat info {};
      stat(dir.file(name).c_str(), &info);
      out.push_back({info.st_ino, {info.st_mtim.tv_sec, info.st_mtim.tv_nsec}});
    }
    return out;
  };
  ProcessResult first = run();
  ASSERT_EQ(first.status, 0) << first.err;
  auto before = stamps();
  ProcessResult second = run();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(stamps(), before);
  EXPECT_EQ(bulletinsIn(dir), bulletinsOf(7));
  EXPECT_EQ(listing("text"), "lastcall.ans\nlastcall.asc\nlastcall.rip\n");
}

TEST_F(SharedBoard, ACreatedLastCallersFileIsSaidOnlyByTheRunThatCreatedIt) {
  dir.write("briskole.cfg", "My BBS\r\nnew.dat\r\ntext/lastcall\r\ny\r\n");
  ProcessOptions options;
  options.dir = dir.path();
  options.closedInput = true;
  ProcessResult first = runBriskole({}, options);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "briskole: new.dat did not exist; created it empty\n");
  EXPECT_EQ(dir.read("new.dat"), "");
  ProcessResult second = runBriskole({}, options);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.err, "");
}

}  // namespace
}  // namespace briskole
