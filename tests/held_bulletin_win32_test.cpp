// A bulletin that a BBS node holds open in another process, without
// sharing its deletion, and a last-callers file that the BBS holds without
// sharing it at all: the run waits for either, and gives up naming it.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/detached_win32.h"
#include "support/golden.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const kSet[] = {"lastcall.rip", "lastcall.ans", "lastcall.asc", "lastten.rip", "lastten.ans", "lastten.asc"};

class HeldBulletin : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.makeDir("text");
    dir.write("BRISKOLE.CFG", readSourceFile("examples/board/BRISKOLE.CFG"));
    dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
    dir.write("briskole.his", readSourceFile("examples/board/briskole.his"));
    for (const char* file : kSet) dir.write(std::string("text/") + file, "old");
  }

  // Holds text/`file` open in another process for `time`; returns once it does.
  std::unique_ptr<DetachedProgram> hold(const std::string& file, std::chrono::milliseconds time) {
    return holdInBoard("text/" + file, time, {});
  }

  // Holds `path` of the board open in another process for `time`, with
  // the holder's `extra` words; returns once it does.
  std::unique_ptr<DetachedProgram> holdInBoard(const std::string& path, std::chrono::milliseconds time,
                                               std::vector<std::string> extra) {
    std::vector<std::string> argv{BRISKOLE_HOLD_FILE, dir.file(path), std::to_string(time.count()), dir.file("held")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto holder = std::make_unique<DetachedProgram>(argv);
    auto deadline = Clock::now() + 10s;
    while (!dir.exists("held") && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(dir.exists("held")) << "the holder did not start";
    return holder;
  }

  bool isNew(const char* file) {
    return dir.read(std::string("text/") + file) == readSourceFile(std::string("tests/golden/example-board/") + file);
  }

  TempDir dir;
};

TEST_F(HeldBulletin, HeldForThreeSecondsTheRunWaitsAndWritesTheWholeSet) {
  auto holder = hold("lastcall.ans", 3000ms);
  auto start = Clock::now();
  ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GE(Clock::now() - start, 2s);
  for (const char* file : kSet) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(isNew(file));
  }
  EXPECT_EQ(dir.listing("text"), "lastcall.ans lastcall.asc lastcall.rip lastten.ans lastten.asc lastten.rip");
}

TEST_F(HeldBulletin, HeldForFifteenSecondsTheRunFailsNamingIt) {
  auto holder = hold("lastcall.ans", 15000ms);
  auto start = Clock::now();
  ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true, .timeout = 30s});
  auto waited = Clock::now() - start;
  EXPECT_EQ(r.status, 4);
  const std::string held = ": * (another program kept it open for 10 s: run briskole again once that program lets it go)\r\n";
  EXPECT_TRUE(matchesOutput(r.err, "Can't find the path to your output files....\r\nbriskole: text\\lastcall.ans" + held) ||
              matchesOutput(r.err, "Can't find the path to your output files....\r\nbriskole: text/lastcall.ans" + held))
      << r.err;
  EXPECT_GE(waited, 9s);
  EXPECT_LT(waited, 14s);
  // Only the held bulletin is old; every other file was moved meanwhile.
  for (const char* file : kSet) {
    SCOPED_TRACE(file);
    EXPECT_EQ(isNew(file), std::string(file) != "lastcall.ans");
  }
  EXPECT_EQ(dir.read("text/lastcall.ans"), "old");
  EXPECT_EQ(dir.listing("text"), "lastcall.ans lastcall.asc lastcall.rip lastten.ans lastten.asc lastten.rip");
}

// The BBS writes LASTON.DAT while it holds it, sharing it with nobody.
TEST_F(HeldBulletin, ALastCallersFileHeldForThreeSecondsIsReadOnceLetGo) {
  auto holder = holdInBoard("LASTON.DAT", 3000ms, {"alone"});
  auto start = Clock::now();
  ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GE(Clock::now() - start, 2s);
  EXPECT_EQ(holder->wait(0ms), 0) << "read before the BBS let it go";
  for (const char* file : kSet) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(isNew(file));
  }
}

TEST_F(HeldBulletin, ALastCallersFileHeldForFifteenSecondsFailsNamingIt) {
  auto holder = holdInBoard("LASTON.DAT", 15000ms, {"alone"});
  auto start = Clock::now();
  ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true, .timeout = 30s});
  auto waited = Clock::now() - start;
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(matchesOutput(r.err, "Please run BRISKOLE CONFIG, you config file is corrupt/old\r\n"
                                   "briskole: LASTON.DAT: * (another program kept it open for 10 s: run briskole "
                                   "again once that program lets it go)\r\n"))
      << r.err;
  EXPECT_GE(waited, 9s);
  EXPECT_LT(waited, 14s);
  for (const char* file : kSet) {
    SCOPED_TRACE(file);
    EXPECT_EQ(dir.read(std::string("text/") + file), "old");
  }
}

// A watch whose update failed on a held bulletin tries again at the next
// slow check, and mends the set once the node lets the file go.
TEST_F(HeldBulletin, AWatchMendsTheSetAfterTheRelease) {
  auto holder = hold("lastcall.ans", 12000ms);
  DetachedProgram watch({"WATCH"}, dir.path());
  auto whole = [&] {
    for (const char* file : kSet) {
      if (!isNew(file)) return false;
    }
    return true;
  };
  auto deadline = Clock::now() + 40s;
  while (!whole() && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(whole());
  EXPECT_EQ(holder->wait(0ms), 0) << "mended before the node let the bulletin go";
  EXPECT_EQ(watch.wait(0ms), -1) << "the watch ended";
}

}  // namespace
}  // namespace briskole
