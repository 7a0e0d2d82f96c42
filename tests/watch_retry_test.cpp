// Watch mode against what would make it give up or stall: an update that
// fails until the board is mended, a writer that never pauses, and another
// user's file whose name differs from LASTON.DAT only in case.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "support/board.h"
#include "support/process.h"
#include "support/record.h"
#include "support/running_process.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kStarted = "out: BRISKOLE v1.20 watching LASTON.DAT, briskole.cfg";

std::string wrote(int number) {
  return "out: CALLER " + std::to_string(number) + ", caller " + std::to_string(number) +
         ": wrote lastcall.rip, lastcall.ans, lastcall.asc";
}

// A watch line without its time; "(none)" and "(ended)" as they come.
std::string untimed(const std::string& line) {
  if (line.size() < 25 || line[4] != ' ' || line[9] != '-') return line;
  return line.substr(0, 5) + line.substr(25);
}

class WatchRetry : public ::testing::Test {
 protected:
  void SetUp() override { board.withSettings().withLastCallers(callerRecords(1, 1)); }
  // Started, with the first update done.
  RunningProcess start() {
    RunningProcess watching = startBriskole({"WATCH"}, {.dir = board.path(), .closedInput = true});
    EXPECT_EQ(untimed(watching.nextLine()), kStarted);
    EXPECT_EQ(untimed(watching.nextLine()), wrote(1));
    return watching;
  }
  // Writes the record of caller `number` in place, as a BBS does.
  void putCaller(int number) const { board.dir().write("LASTON.DAT", callerRecords(number, number)); }
  Board board;
};

TEST_F(WatchRetry, AFailedUpdateIsTriedAgainUntilItSucceedsAndEachIsLoggedOnce) {
  RunningProcess watching = start();
  ASSERT_EQ(rename(board.file("text").c_str(), board.file("text.away").c_str()), 0);
  putCaller(2);
  EXPECT_EQ(untimed(watching.nextLine()),
            "err: Can't find the path to your output files.... (text/lastcall.rip: No such file or directory (create the directory text))");
  // The try at the next slow check fails the same way, and says nothing.
  EXPECT_EQ(untimed(watching.nextLine(6s)), "(none)");
  ASSERT_EQ(rename(board.file("text.away").c_str(), board.file("text").c_str()), 0);
  auto mended = Clock::now();
  EXPECT_EQ(untimed(watching.nextLine(6s)), "out: the update succeeded again, after 2 failed tries");
  EXPECT_EQ(untimed(watching.nextLine()), wrote(2));
  EXPECT_LT(Clock::now() - mended, 5500ms);
  EXPECT_EQ(board.bulletins(), board.bulletinsFor(callerRecords(2, 2)));
}

TEST_F(WatchRetry, AWriterThatNeverPausesStillGivesAnUpdateEverySecond) {
  RunningProcess watching = start();
  std::atomic<int> last{1};
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int n = 2; !stop; ++n) {
      putCaller(n);
      last = n;
      std::this_thread::sleep_for(100ms);
    }
  });
  auto began = Clock::now();
  std::vector<Clock::duration> updates;
  while (Clock::now() - began < 4s) {
    std::string line = untimed(watching.nextLine(1500ms));
    if (line.find(": wrote ") == std::string::npos) {
      ADD_FAILURE() << line;
      break;
    }
    updates.push_back(Clock::now() - began);
  }
  stop = true;
  writer.join();
  // Once quiet, the newest caller is shown (by the last update, or by one
  // more when the writer wrote after it).
  for (std::string line; (line = untimed(watching.nextLine(1500ms))) != "(none)";) {
    EXPECT_NE(line.find(": wrote "), std::string::npos) << line;
  }
  EXPECT_EQ(board.bulletins(), board.bulletinsFor(callerRecords(last, last)));
  EXPECT_GE(updates.size(), 3u);
}

TEST_F(WatchRetry, AnotherUsersFileOfTheSameNameButForCaseHoldsNoUpdateBack) {
  RunningProcess watching = start();
  std::atomic<bool> stop{false};
  std::thread twin([&] {
    for (int n = 0; !stop; ++n) {
      board.dir().write("laston.dat", callerRecords(900 + n % 50, 900 + n % 50));
      std::this_thread::sleep_for(100ms);
    }
  });
  // Each change of the file in use is reported once quiet for 250 ms; were
  // the twin's writes taken for its own, the change would wait for the
  // longest delay instead, up to a second.
  std::vector<std::string> lines;
  Clock::duration slowest{};
  for (int caller = 2; caller <= 4; ++caller) {
    std::this_thread::sleep_for(330ms);
    putCaller(caller);
    auto written = Clock::now();
    lines.push_back(untimed(watching.nextLine(3s)));
    slowest = std::max(slowest, Clock::now() - written);
  }
  stop = true;
  twin.join();
  EXPECT_EQ(lines, (std::vector<std::string>{wrote(2), wrote(3), wrote(4)}));
  EXPECT_LT(slowest, 500ms);
  EXPECT_EQ(untimed(watching.nextLine(1s)), "(none)");
}

}  // namespace
}  // namespace briskole
