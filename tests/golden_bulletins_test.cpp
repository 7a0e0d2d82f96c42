// The bulletins of fixed boards against bytes kept in tests/golden. The same
// files are expected from every build, whatever the machine's byte order,
// `char` signedness or word size.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "support/golden.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

struct Board {
  const char* name;
  const char* settings;     // BRISKOLE.CFG: LASTON.DAT here, bulletins text/lastcall
  const char* lastCallers;  // LASTON.DAT, or nullptr for an empty one
  const char* history;      // briskole.his, or nullptr for none
  const char* expected;     // directory of the expected files
  std::vector<const char*> files;  // the files of text/ expected there
};

// high-bytes: every text holds bytes 80h-FFh, the caller number is
// negative and the new-user flag is FF00h (negative: not a new user).
// hostile: a history whose shown texts hold bytes 00h-FFh, BBS codes,
// RIPscrip's | \ !, the longest texts; its last-callers file is empty, so
// that the history is listed as it stands.
const Board kBoards[] = {
    {"example board", "examples/board/BRISKOLE.CFG", "examples/board/LASTON.DAT", "examples/board/briskole.his",
     "tests/golden/example-board",
     {"lastcall.rip", "lastcall.ans", "lastcall.asc", "lastten.rip", "lastten.ans", "lastten.asc"}},
    {"high bytes", "tests/golden/high-bytes/BRISKOLE.CFG", "tests/golden/high-bytes/LASTON.DAT", nullptr,
     "tests/golden/high-bytes", {"lastcall.rip", "lastcall.ans", "lastcall.asc"}},
    {"hostile", "tests/golden/hostile/BRISKOLE.CFG", nullptr, "tests/golden/hostile/briskole.his",
     "tests/golden/hostile", {"lastten.rip", "lastten.ans", "lastten.asc"}},
};

TEST(GoldenBulletins, SameBytesOnEveryMachine) {
  for (const Board& board : kBoards) {
    TempDir dir;
    dir.makeDir("text");
    dir.write("BRISKOLE.CFG", readSourceFile(board.settings));
    dir.write("LASTON.DAT", board.lastCallers ? readSourceFile(board.lastCallers) : "");
    if (board.history) dir.write("briskole.his", readSourceFile(board.history));
    ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
    ASSERT_EQ(r.status, 0) << board.name << ": " << r.err;
    for (const char* file : board.files) {
      std::string got = dir.read(std::string("text/") + file);
      std::string want = readSourceFile(std::string(board.expected) + "/" + file);
      EXPECT_TRUE(got == want) << board.name << ", " << file << ": " << firstDifference(got, want);
    }
    // The caller read is the newest in the history already, or there is
    // none: the history stays as it was.
    if (board.history) {
      EXPECT_EQ(dir.read("briskole.his"), readSourceFile(board.history)) << board.name;
    }
  }
}

}  // namespace
}  // namespace briskole
