// The Windows process runner ends a child that outlives its timeout.

#include "support/process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>

#include "support/board.h"

namespace briskole::testing {
namespace {

using namespace std::chrono_literals;

TEST(RunProcessWin32, AChildThatOutlivesItsTimeoutIsEnded) {
  // The watch runs until it is stopped.
  Board board;
  board.withSettings().withLastCallers("");
  ProcessResult r;
  auto start = std::chrono::steady_clock::now();
  EXPECT_NONFATAL_FAILURE(r = runProcess({briskoleBinary(), "WATCH"}, {.dir = board.path(), .timeout = 1s}),
                          "still running after 1000 ms");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.status, -1);
}

}  // namespace
}  // namespace briskole::testing
