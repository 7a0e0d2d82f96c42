// The watcher on Windows: Ctrl-C or Ctrl-Break ending the wait. What it
// does with files is tested on every system in watcher_test.cpp.

#include "base/watcher.h"

#include <gtest/gtest.h>

#include <chrono>

#include <windows.h>

#include "support/console_win32.h"

namespace briskole {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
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
