// Watch mode against what would make it give up or stall: an update that
// fails until the board is mended, a writer that never pauses nor closes
// the file, and another user's file whose name differs from LASTON.DAT
// only in case.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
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

// A writer that keeps LASTON.DAT open and writes it in place every 100 ms
// for 3 s neither pauses for the quiet period nor closes the file: the
// longest wait still gives the bulletins an update every second.
TEST_F(WatchRetry, AWriterThatKeepsTheFileOpenAndNeverPausesStillGivesAnUpdateEverySecond) {
  RunningProcess watching = start();
  int file = open(board.file("LASTON.DAT").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  std::atomic<int> last{1};
  auto began = Clock::now();
  std::thread writer([&] {
    for (int n = 2; Clock::now() - began < 3s; ++n) {
      std::string record = callerRecords(n, n);
      if (pwrite(file, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size())) return;
      last = n;
      std::this_thread::sleep_for(100ms);
    }
  });
  std::vector<std::string> whileWriting;
  while (Clock::now() - began < 2800ms) {
    std::string line = untimed(watching.nextLine(1500ms));
    whileWriting.push_back(line);
    if (line.find(": wrote ") == std::string::npos) break;
  }
  writer.join();
  ASSERT_EQ(close(file), 0);
  for (const std::string& line : whileWriting) EXPECT_NE(line.find(": wrote "), std::string::npos) << line;
  EXPECT_GE(whileWriting.size(), 2u);
  // The close reports the last write at once, if no update has shown it.
  for (std::string line; (line = untimed(watching.nextLine(1500ms))) != "(none)";) {
    EXPECT_NE(line.find(": wrote "), std::string::npos) << line;
  }
  EXPECT_EQ(board.bulletins(), board.bulletinsFor(callerRecords(last, last)));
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
