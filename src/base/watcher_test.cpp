#include "base/watcher.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <unistd.h>

#include "support/temp_dir.h"

namespace briskole {

void PrintTo(const WatchChange& change, std::ostream* out) {
  *out << change.path << (change.missing ? " (missing)" : "");
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TempDir;

// The paths a wait of at most `limit` reports; empty when it timed out.
std::vector<std::string> changesWithin(Watcher& watcher, std::chrono::milliseconds limit) {
  WatchWake wake = watcher.wait(limit);
  EXPECT_FALSE(wake.stop || wake.reload);
  std::vector<std::string> paths;
  for (const WatchChange& change : wake.changed) paths.push_back(change.path);
  return paths;
}

long long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

using Paths = std::vector<std::string>;

TEST(Watcher, ARecordWrittenInPiecesIsOneChangeOnceQuiet) {
  TempDir dir;
  const std::string laston = dir.file("LASTON.DAT");
  dir.write("LASTON.DAT", "old");
  Watcher watcher;
  watcher.watch({laston, dir.file("briskole.cfg")});
  // Written as a DOS program does: in several writes, the file kept open.
  int fd = open(laston.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  Clock::time_point lastWrite;
  for (int piece = 0; piece < 4; ++piece) {
    ASSERT_EQ(write(fd, "23 bytes of the record.", 23), 23);
    lastWrite = Clock::now();
    EXPECT_EQ(changesWithin(watcher, 50ms), Paths{}) << "piece " << piece;
  }
  EXPECT_EQ(changesWithin(watcher, 2s), Paths{laston});
  EXPECT_GE(msSince(lastWrite), 250);
  EXPECT_LT(msSince(lastWrite), 1500);
  EXPECT_EQ(changesWithin(watcher, 400ms), Paths{});
  close(fd);
  // Closing after writing is a change too.
  EXPECT_EQ(changesWithin(watcher, 2s), Paths{laston});
}

TEST(Watcher, EachWayAFileIsReplaced) {
  TempDir dir;
  dir.makeDir("bbs");
  const std::string laston = dir.file("bbs/LASTON.DAT");
  dir.write("bbs/LASTON.DAT", "old");
  Watcher watcher;
  watcher.watch({laston});
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<WatchChange> changes;
  } steps[] = {
      {"another name in the directory", [&] { dir.write("bbs/LASTON.DAX", "x"); }, {}},
      {"renamed into place",
       [&] {
         dir.write("bbs/new.tmp", "new");
         std::rename(dir.file("bbs/new.tmp").c_str(), laston.c_str());
       },
       {{laston, false}}},
      {"deleted", [&] { unlink(laston.c_str()); }, {{laston, true}}},
      {"created again", [&] { dir.write("bbs/LASTON.DAT", "again"); }, {{laston, false}}},
      {"renamed away", [&] { std::rename(laston.c_str(), dir.file("bbs/kept.dat").c_str()); }, {{laston, true}}},
      {"a case variant written", [&] { dir.write("bbs/laston.dat", "variant"); }, {{laston, false}}},
  };
  for (const Step& step : steps) {
    step.act();
    WatchWake wake = watcher.wait(step.changes.empty() ? 400ms : 2000ms);
    EXPECT_EQ(wake.changed, step.changes) << step.what;
  }
}

TEST(Watcher, TheSlowCheckFindsChangesThatSendNoEvent) {
  TempDir dir;
  dir.makeDir("bbs");
  dir.makeDir("elsewhere");
  dir.write("bbs/LASTON.DAT", "old");
  // A write through a link in another directory tells only that
  // directory, as a network mount tells no one.
  ASSERT_EQ(link(dir.file("bbs/LASTON.DAT").c_str(), dir.file("elsewhere/link").c_str()), 0);
  const std::string laston = dir.file("bbs/LASTON.DAT");
  Watcher watcher(WatchTimes{50ms, 300ms});
  watcher.watch({laston});
  Clock::time_point start = Clock::now();
  int fd = open(dir.file("elsewhere/link").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, " and more", 9), 9);
  close(fd);
  EXPECT_EQ(changesWithin(watcher, 2s), Paths{laston});
  EXPECT_GE(msSince(start), 300);
  EXPECT_EQ(changesWithin(watcher, 700ms), Paths{});
}

TEST(Watcher, AChangeWithoutEventsIsReportedOnceTheFileIsStill) {
  TempDir dir;
  dir.makeDir("bbs");
  dir.makeDir("elsewhere");
  dir.write("bbs/LASTON.DAT", "old");
  ASSERT_EQ(link(dir.file("bbs/LASTON.DAT").c_str(), dir.file("elsewhere/link").c_str()), 0);
  const std::string laston = dir.file("bbs/LASTON.DAT");
  auto append = [&] {
    int fd = open(dir.file("elsewhere/link").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "+", 1), 1);
    close(fd);
  };
  // The check at 400 ms sees the first write; the second comes before the
  // quiet period after it has passed, and before the next check.
  Watcher watcher(WatchTimes{300ms, 400ms});
  watcher.watch({laston});
  append();
  EXPECT_EQ(changesWithin(watcher, 550ms), Paths{});
  append();
  Clock::time_point second = Clock::now();
  EXPECT_EQ(changesWithin(watcher, 2s), Paths{laston});
  EXPECT_GE(msSince(second), 300);
}

TEST(Watcher, ADirectoryThatComesAndGoes) {
  TempDir dir;
  const std::string laston = dir.file("bbs/LASTON.DAT");
  Watcher watcher(WatchTimes{50ms, 600ms});
  watcher.watch({laston});
  dir.makeDir("bbs");
  dir.write("bbs/LASTON.DAT", "first");
  EXPECT_EQ(changesWithin(watcher, 2s), Paths{laston}) << "appeared";
  // Once there, it is watched by events, long before the next check.
  dir.write("bbs/LASTON.DAT", "second");
  Clock::time_point written = Clock::now();
  EXPECT_EQ(changesWithin(watcher, 2s), Paths{laston}) << "written";
  EXPECT_LT(msSince(written), 400);
  unlink(laston.c_str());
  rmdir(dir.file("bbs").c_str());
  EXPECT_EQ(changesWithin(watcher, 2s), Paths{laston}) << "gone";
  dir.makeDir("bbs");
  dir.write("bbs/LASTON.DAT", "back");
  EXPECT_EQ(changesWithin(watcher, 2s), Paths{laston}) << "back";
  EXPECT_EQ(changesWithin(watcher, 500ms), Paths{});
}

TEST(Watcher, TheSetOfFilesCanChange) {
  TempDir dir;
  dir.makeDir("old");
  dir.makeDir("new");
  const std::string before = dir.file("old/LASTON.DAT"), after = dir.file("new/LASTON.DAT");
  const std::string settings = dir.file("briskole.cfg");
  Watcher watcher;
  watcher.watch({before, settings});
  dir.write("new/LASTON.DAT", "x");
  EXPECT_EQ(changesWithin(watcher, 400ms), Paths{});
  watcher.watch({after, settings});
  dir.write("old/LASTON.DAT", "x");
  EXPECT_EQ(changesWithin(watcher, 400ms), Paths{});
  dir.write("new/LASTON.DAT", "y");
  dir.write("briskole.cfg", "y");
  Paths both = changesWithin(watcher, 2s);
  if (both.size() < 2) {
    Paths rest = changesWithin(watcher, 2s);
    both.insert(both.end(), rest.begin(), rest.end());
  }
  EXPECT_EQ(both, (Paths{after, settings}));
}

TEST(Watcher, SignalsEndTheWait) {
  struct Case {
    int signal;
    bool stop;
  } cases[] = {{SIGTERM, true}, {SIGINT, true}, {SIGHUP, false}};
  for (const Case& c : cases) {
    Watcher watcher;
    // One that came while the program was busy ends the next wait at once.
    raise(c.signal);
    Clock::time_point start = Clock::now();
    WatchWake wake = watcher.wait(5s);
    EXPECT_EQ(wake.stop, c.stop) << c.signal;
    EXPECT_EQ(wake.reload, !c.stop) << c.signal;
    EXPECT_LT(msSince(start), 1000) << c.signal;
    EXPECT_TRUE(watcher.wait(100ms).timedOut) << c.signal;
  }
}

void countHangUps(int) {}

TEST(Watcher, ThePreviousHandlersComeBack) {
  struct sigaction mine {}, found {};
  mine.sa_handler = countHangUps;
  sigemptyset(&mine.sa_mask);
  struct sigaction saved {};
  sigaction(SIGHUP, &mine, &saved);
  { Watcher watcher; }
  sigaction(SIGHUP, &saved, &found);
  EXPECT_EQ(found.sa_handler, countHangUps);
}

}  // namespace
}  // namespace briskole
