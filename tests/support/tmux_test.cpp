// The terminal sessions: nothing of them outlives the test.

#include "support/tmux.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole::testing {
namespace {

// Sets an environment variable for the scope, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) unsetenv(name_);
    else setenv(name_, old_.c_str(), 1);
  }

 private:
  const char* name_;
  std::string old_;
};

std::string entries(const std::string& dir) { return runProcess({"ls", "-A", dir}, {}).out; }

TEST(TmuxSession, LeavesNoSocketOrFileBehind) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir root;
  root.makeDir("tmp");
  root.makeDir("tmux");
  {
    // Where the test's own files and tmux's default sockets would go.
    ScopedEnv tmp("TMPDIR", root.file("tmp"));
    ScopedEnv tmux("TMUX_TMPDIR", root.file("tmux"));
    TempDir board;
    TmuxSession t(board.path(), {});
    EXPECT_EQ(t.waitForExit(), 2);
  }
  EXPECT_EQ(entries(root.file("tmp")), "");
  EXPECT_EQ(entries(root.file("tmux")), "");
}

}  // namespace
}  // namespace briskole::testing
