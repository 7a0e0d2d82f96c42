// The conventions of the command line: --help and --version print and touch
// no file, whatever board the directory holds.

#include <gtest/gtest.h>

#include "support/board.h"

namespace briskole {
namespace {

using namespace briskole::testing;

TEST(CommandLine, HelpAndVersionTouchNoFile) {
  Board board;
  board.withSettings().withLastCallers("");
  const TempDir& dir = board.dir();
  struct Case {
    const char* arg;
    const char* starts;
  } cases[] = {{"--help", "Usage: briskole"}, {"-h", "Usage: briskole"},
               {"--version", "briskole 1.20\n"}, {"-V", "briskole 1.20\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    ProcessResult r = board.run({c.arg});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(programLines(c.starts), 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
    EXPECT_EQ(dir.listing("text"), "");
  }
}

}  // namespace
}  // namespace briskole
