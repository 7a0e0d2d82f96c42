// The watcher on Windows: a record written in pieces, each way a file is
// replaced, and Ctrl-C or Ctrl-Break ending the wait.

#include "base/watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include <windows.h>

#include "base/files_win32.h"
#include "support/console_win32.h"
#include "support/temp_dir.h"

namespace briskole {

void PrintTo(const WatchChange& change, std::ostream* out) {
  *out << change.path << (change.missing ? " (missing)" : "");
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TempDir;
using Changes = std::vector<WatchChange>;

long long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(WatcherWin32, ARecordWrittenInPiecesIsOneChangeOnceQuiet) {
  TempDir dir;
  const std::string laston = dir.file("LASTON.DAT");
  dir.write("LASTON.DAT", "old");
  Watcher watcher;
  watcher.watch({laston, dir.file("briskole.cfg")});
  // Written as a DOS program does: in several writes, the file kept open.
  HANDLE file = CreateFileW(widePath(laston, "test").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, TRUNCATE_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  Clock::time_point lastWrite;
  for (int piece = 0; piece < 4; ++piece) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "23 bytes of the record.", 23, &written, nullptr));
    lastWrite = Clock::now();
    EXPECT_EQ(watcher.wait(50ms).changed, Changes{}) << "piece " << piece;
  }
  EXPECT_EQ(watcher.wait(2s).changed, (Changes{{laston, false}}));
  EXPECT_GE(msSince(lastWrite), 250);
  EXPECT_LT(msSince(lastWrite), 1500);
  CloseHandle(file);
}

TEST(WatcherWin32, EachWayAFileIsReplaced) {
  TempDir dir;
  dir.makeDir("bbs");
  const std::string laston = dir.file("bbs\\LASTON.DAT");
  dir.write("bbs/LASTON.DAT", "old");
  Watcher watcher;
  watcher.watch({laston});
  auto wide = [](const std::string& path) { return widePath(path, "test"); };
  struct Step {
    const char* what;
    std::function<void()> act;
    Changes changes;
  } steps[] = {
      {"another name in the directory", [&] { dir.write("bbs/LASTON.DAX", "x"); }, {}},
      {"moved into place",
       [&] {
         dir.write("bbs/new.tmp", "new");
         MoveFileExW(wide(dir.file("bbs/new.tmp")).c_str(), wide(laston).c_str(), MOVEFILE_REPLACE_EXISTING);
       },
       {{laston, false}}},
      {"deleted", [&] { DeleteFileW(wide(laston).c_str()); }, {{laston, true}}},
      {"created again under another case", [&] { dir.write("bbs/laston.dat", "again"); }, {{laston, false}}},
  };
  for (const Step& step : steps) {
    step.act();
    WatchWake wake = watcher.wait(step.changes.empty() ? 400ms : 2000ms);
    EXPECT_EQ(wake.changed, step.changes) << step.what;
  }
}

TEST(WatcherWin32, ADirectoryThatAppearsIsFoundByTheSlowCheck) {
  TempDir dir;
  const std::string laston = dir.file("bbs\\LASTON.DAT");
  Watcher watcher(WatchTimes{50ms, 300ms});
  watcher.watch({laston});
  dir.makeDir("bbs");
  dir.write("bbs/LASTON.DAT", "first");
  EXPECT_EQ(watcher.wait(2s).changed, (Changes{{laston, false}}));
  // Watched by its changes from then on, long before the next check.
  dir.write("bbs/LASTON.DAT", "second");
  Clock::time_point written = Clock::now();
  EXPECT_EQ(watcher.wait(2s).changed, (Changes{{laston, false}}));
  EXPECT_LT(msSince(written), 290);
}

TEST(WatcherWin32, CtrlCAndCtrlBreakEndTheWaitAndNothingReloads) {
  Watcher watcher;
  for (DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
    if (!testing::sendConsoleEvent(event)) GTEST_SKIP() << "no console event can be sent here (wine refuses GenerateConsoleCtrlEvent)";
    Clock::time_point start = Clock::now();
    WatchWake wake = watcher.wait(3s);
    EXPECT_TRUE(wake.stop) << event;
    EXPECT_FALSE(wake.reload) << event;
    EXPECT_LT(msSince(start), 1000) << event;
  }
  EXPECT_TRUE(watcher.wait(100ms).timedOut);
}

}  // namespace
}  // namespace briskole
