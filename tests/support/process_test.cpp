// The process runner: how a child ended, and no test waits for ever.

#include "support/process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace briskole::testing {
namespace {

using namespace std::chrono_literals;

// The shell sends the signal to itself through $$, so the direct child is the one that dies.
// Status 130 is what shells report for a death by SIGINT, yet here it is a plain exit and must not
// be taken for a signal.
TEST(RunProcess, TellsAnExitFromADeathBySignal) {
  struct Case {
    const char* script;
    int status;
    int signal;
  } cases[] = {
      {"exit 0", 0, 0},
      {"exit 130", 130, 0},
      {"kill -INT $$", -1, SIGINT},
      {"kill -TERM $$", -1, SIGTERM},
  };
  for (const auto& c : cases) {
    ProcessResult r = runProcess({"sh", "-c", c.script}, {});
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.signal, c.signal) << c.script;
    EXPECT_FALSE(r.timedOut) << c.script;
  }
}

// True once `pid` has ended (a zombie counts: it no longer runs).
bool ended(const std::string& pid) {
  // 200 tries 10 ms apart give the process about 2 seconds to go.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // In this file the state letter follows the command name, which stands in parentheses.
    if (line.find(") Z ") != std::string::npos) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The second script closes its output early, so the end of the output must not be taken for the
// end of the child. The third starts a background process that a kill of the shell alone would
// leave running.
TEST(RunProcess, AChildThatOutlivesItsTimeoutIsKilledWithItsGroup) {
  TempDir dir;
  const std::string pidFile = dir.file("pid");
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"runs on", "sleep 30"},
      {"closes its output and runs on", "exec >&- 2>&-; sleep 30"},
      {"leaves a child behind", "sleep 30 & echo $! > " + shellQuote(pidFile) + "; wait"},
  };
  for (const auto& c : cases) {
    // Only the third script writes this file, and its presence below decides whether the process
    // it names is checked.
    unlink(pidFile.c_str());
    ProcessResult r;
    auto start = std::chrono::steady_clock::now();
    // The runner reports the timeout as a test failure of its own; the macro expects that failure,
    // with this text, and keeps it from failing this test.
    EXPECT_NONFATAL_FAILURE(r = runProcess({"sh", "-c", c.script}, {.timeout = 200ms}), "still running after 200 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.name;
    EXPECT_TRUE(r.timedOut) << c.name;
    EXPECT_EQ(r.status, -1) << c.name;
    EXPECT_EQ(r.signal, SIGKILL) << c.name;
    if (dir.exists("pid")) {
      std::string pid = dir.read("pid");
      EXPECT_TRUE(ended(pid.substr(0, pid.find('\n')))) << c.name;
    }
  }
}

}  // namespace
}  // namespace briskole::testing
