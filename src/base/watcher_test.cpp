#include "base/watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

#include "base/platform.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace briskole {

void PrintTo(const WatchChange& change, std::ostream* out) {
  *out << change.path << (change.missing ? " (missing)" : "");
}

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TempDir;
using Changes = std::vector<WatchChange>;

// What a wait of at most `limit` reports; empty when it timed out.
Changes changesWithin(Watcher& watcher, std::chrono::milliseconds limit) {
  WatchWake wake = watcher.wait(limit);
  EXPECT_FALSE(wake.stop || wake.reload);
  return wake.changed;
}

long long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// What is left of `total` counted from `t`: a wait that ends at a moment of
// the watcher's own clock however long the steps before it took.
std::chrono::milliseconds left(Clock::time_point t, std::chrono::milliseconds total) {
  return std::max(total - std::chrono::milliseconds(msSince(t)), std::chrono::milliseconds(0));
}

// `name` with the separator the system writes: sysops type "\" on Windows.
std::string systemName(std::string name) {
  std::replace(name.begin(), name.end(), '/', kPathStyle.separators[0]);
  return name;
}

TEST(Watcher, ARecordWrittenInPiecesIsOneChangeOnceQuiet) {
  TempDir dir;
  const std::string laston = dir.file("LASTON.DAT");
  dir.write("LASTON.DAT", "old");
  Watcher watcher;
  watcher.watch({laston, dir.file("briskole.cfg")});
  // Written as a DOS program does: in several writes, the file kept open.
  std::FILE* file = std::fopen(laston.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  Clock::time_point lastWrite;
  for (int piece = 0; piece < 4; ++piece) {
    ASSERT_EQ(std::fwrite("23 bytes of the record.", 1, 23, file), 23u);
    ASSERT_EQ(std::fflush(file), 0);
    lastWrite = Clock::now();
    EXPECT_EQ(changesWithin(watcher, 50ms), Changes{}) << "piece " << piece;
  }
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}}));
  EXPECT_GE(msSince(lastWrite), 250);
  EXPECT_LT(msSince(lastWrite), 1500);
  EXPECT_EQ(changesWithin(watcher, 400ms), Changes{});
  std::fclose(file);
#ifndef _WIN32
  // Closing after writing is a change too: inotify tells of the close.
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}}));
#endif
}

// A writer that lets go of the file is not waited for; one that keeps it
// open is, for the whole quiet period (long here, so that the two differ).
TEST(Watcher, AWriterThatIsDoneIsNotWaitedFor) {
  TempDir dir;
  const std::string laston = dir.file("LASTON.DAT");
  dir.write("LASTON.DAT", "old");
  Watcher watcher(WatchTimes{.quiet = 3s});
  watcher.watch({laston});
  std::FILE* file = std::fopen(laston.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite("the new record", 1, 14, file), 14u);
  ASSERT_EQ(std::fflush(file), 0);
  EXPECT_EQ(changesWithin(watcher, 500ms), Changes{}) << "reported while the writer holds the file";
  Clock::time_point closed = Clock::now();
  std::fclose(file);
  EXPECT_EQ(changesWithin(watcher, 5s), (Changes{{laston, false}}));
  EXPECT_LT(msSince(closed), 1000);

  // Written whole and closed at once, as most writers do.
  Clock::time_point written = Clock::now();
  dir.write("LASTON.DAT", "another record");
  EXPECT_EQ(changesWithin(watcher, 5s), (Changes{{laston, false}}));
  EXPECT_LT(msSince(written), 1000);
  EXPECT_EQ(changesWithin(watcher, 300ms), Changes{});
}

// A BBS may pause between the pieces of a record for longer than the quiet
// period: a change reported while the writer holds the file is not whole
// until the writer lets go of it, or the file has been still for the whole
// period; it is reported once more then.
TEST(Watcher, AChangeIsWholeOnceClosedOrStillForTheWholePeriod) {
  TempDir dir;
  const std::string laston = dir.file("LASTON.DAT");
  dir.write("LASTON.DAT", "old");
  Watcher watcher(WatchTimes{.quiet = 100ms, .longest = 500ms, .whole = 1500ms});
  watcher.watch({laston});
  EXPECT_TRUE(watcher.settled(laston));
  std::FILE* file = std::fopen(laston.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  auto piece = [&] {
    ASSERT_EQ(std::fwrite("half", 1, 4, file), 4u);
    ASSERT_EQ(std::fflush(file), 0);
  };

  // Quiet, but held open: reported, not whole; then whole once still.
  piece();
  Clock::time_point written = Clock::now();
  EXPECT_EQ(changesWithin(watcher, 1s), (Changes{{laston, false}}));
  EXPECT_FALSE(watcher.settled(laston));
  EXPECT_EQ(changesWithin(watcher, 3s), (Changes{{laston, false}}));
  EXPECT_GE(msSince(written), 1500);
  EXPECT_TRUE(watcher.settled(laston));
  EXPECT_EQ(changesWithin(watcher, 300ms), Changes{});

  // Written without a pause: the longest bound reports it, not whole, and
  // the close makes it whole at once.
  Clock::time_point began = Clock::now();
  while (msSince(began) < 700) {
    piece();
    std::this_thread::sleep_for(30ms);
  }
  EXPECT_EQ(changesWithin(watcher, 1s), (Changes{{laston, false}}));
  EXPECT_FALSE(watcher.settled(laston));
  Clock::time_point closed = Clock::now();
  std::fclose(file);
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}}));
  EXPECT_LT(msSince(closed), 1000);
  EXPECT_TRUE(watcher.settled(laston));

  // Written whole and closed, or renamed into place: whole at the first report.
  dir.write("LASTON.DAT", "another record");
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}}));
  EXPECT_TRUE(watcher.settled(laston));
  dir.write("new.tmp", "new");
  fs::rename(dir.file("new.tmp"), laston);
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}}));
  EXPECT_TRUE(watcher.settled(laston));
  EXPECT_EQ(changesWithin(watcher, 300ms), Changes{});
}

TEST(Watcher, EachWayAFileIsReplaced) {
  TempDir dir;
  dir.makeDir("bbs");
  const std::string laston = dir.file(systemName("bbs/LASTON.DAT"));
  dir.write("bbs/LASTON.DAT", "old");
  Watcher watcher;
  watcher.watch({laston});
  struct Step {
    const char* what;
    std::function<void()> act;
    Changes changes;
  } steps[] = {
      {"another name in the directory", [&] { dir.write("bbs/LASTON.DAX", "x"); }, {}},
      {"renamed into place",
       [&] {
         dir.write("bbs/new.tmp", "new");
         fs::rename(dir.file("bbs/new.tmp"), laston);
       },
       {{laston, false}}},
      {"deleted", [&] { fs::remove(laston); }, {{laston, true}}},
      {"created again", [&] { dir.write("bbs/LASTON.DAT", "again"); }, {{laston, false}}},
      {"renamed away", [&] { fs::rename(laston, dir.file("bbs/kept.dat")); }, {{laston, true}}},
      {"a case variant written", [&] { dir.write("bbs/laston.dat", "variant"); }, {{laston, false}}},
  };
  for (const Step& step : steps) {
    step.act();
    WatchWake wake = watcher.wait(step.changes.empty() ? 400ms : 2000ms);
    EXPECT_EQ(wake.changed, step.changes) << step.what;
  }
}

TEST(Watcher, ADirectoryThatComesAndGoes) {
  TempDir dir;
  const std::string laston = dir.file(systemName("bbs/LASTON.DAT"));
  Watcher watcher(WatchTimes{50ms, 600ms});
  watcher.watch({laston});
  dir.makeDir("bbs");
  dir.write("bbs/LASTON.DAT", "first");
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}})) << "appeared";
  // Once there, it is watched by events, long before the next check.
  dir.write("bbs/LASTON.DAT", "second");
  Clock::time_point written = Clock::now();
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}})) << "written";
  EXPECT_LT(msSince(written), 290);
#ifndef _WIN32
  // Windows removes a directory only once no one has it open, the watcher
  // included, so there it can not be made again while it is watched.
  fs::remove(laston);
  fs::remove(dir.file("bbs"));
  // Missing means in a directory that is there.
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}})) << "gone";
  dir.makeDir("bbs");
  dir.write("bbs/LASTON.DAT", "back");
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{laston, false}})) << "back";
#endif
  EXPECT_EQ(changesWithin(watcher, 500ms), Changes{});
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
  EXPECT_EQ(changesWithin(watcher, 400ms), Changes{});
  watcher.watch({after, settings});
  dir.write("old/LASTON.DAT", "x");
  EXPECT_EQ(changesWithin(watcher, 400ms), Changes{});
  dir.write("new/LASTON.DAT", "y");
  dir.write("briskole.cfg", "y");
  Changes both = changesWithin(watcher, 2s);
  if (both.size() < 2) {
    Changes rest = changesWithin(watcher, 2s);
    both.insert(both.end(), rest.begin(), rest.end());
  }
  EXPECT_EQ(both, (Changes{{after, false}, {settings, false}}));
}

// A board whose record is also reachable through a link in another
// directory: a write through the link tells only that directory, as a
// network mount tells no one.
struct LinkedBoard {
  TempDir dir;
  const std::string laston = dir.file("bbs/LASTON.DAT");

  LinkedBoard() {
    dir.makeDir("bbs");
    dir.makeDir("elsewhere");
    dir.write("bbs/LASTON.DAT", "old");
    fs::create_hard_link(laston, dir.file("elsewhere/link"));
  }

  void append(std::string_view bytes) const {
    std::FILE* file = std::fopen(dir.file("elsewhere/link").c_str(), "ab");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
  }
};

TEST(Watcher, TheSlowCheckFindsChangesThatSendNoEvent) {
  LinkedBoard board;
  // The first check is 300 ms after the watcher is made.
  Clock::time_point made = Clock::now();
  Watcher watcher(WatchTimes{50ms, 300ms});
  watcher.watch({board.laston});
  std::this_thread::sleep_for(250ms);
  board.append(" and more");
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{board.laston, false}}));
  EXPECT_GE(msSince(made), 300);
  EXPECT_EQ(changesWithin(watcher, 700ms), Changes{});
}

TEST(Watcher, AChangeWithoutEventsIsReportedOnceTheFileIsStill) {
  LinkedBoard board;
  // The check at 400 ms sees the first write; the second comes before the
  // quiet period after it has passed (at 550 ms of the watcher's time, however
  // long the first write took), and before the next check.
  Clock::time_point made = Clock::now();
  Watcher watcher(WatchTimes{300ms, 400ms});
  watcher.watch({board.laston});
  std::this_thread::sleep_for(250ms);
  board.append("+");
  EXPECT_EQ(changesWithin(watcher, left(made, 550ms)), Changes{});
  board.append("+");
  Clock::time_point second = Clock::now();
  EXPECT_EQ(changesWithin(watcher, 2s), (Changes{{board.laston, false}}));
  EXPECT_GE(msSince(second), 300);
}

// Signals are POSIX's; Windows' console events are tested in
// watcher_win32_test.cpp.
#ifndef _WIN32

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

#endif  // _WIN32

}  // namespace
}  // namespace briskole
