// The bulletins of fixed boards against bytes kept in tests/golden. The same
// files are expected from every build, whatever the machine's byte order,
// `char` signedness or word size.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "caller/history.h"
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
// full LASTON.DAT: no history yet, and the example board's dozen callers in
// LASTON.DAT, newest first: the list starts with all twelve.
// speed labels: the sysop names the speeds, numbers and texts of either
// case; a label cut to its field, one made harmless, a speed without one.
// widest: the widest texts the record holds in the fonts of the RIP
// scenes (a 36-letter one-word handle of W, a place of 30 bytes ECh),
// numbers beyond the masks, a board name of 30 W, and a list of one.
const Board kBoards[] = {
    {"example board", "examples/board/BRISKOLE.CFG", "examples/board/LASTON.DAT", "examples/board/briskole.his",
     "tests/golden/example-board",
     {"lastcall.rip", "lastcall.ans", "lastcall.asc", "lastten.rip", "lastten.ans", "lastten.asc"}},
    {"high bytes", "tests/golden/high-bytes/BRISKOLE.CFG", "tests/golden/high-bytes/LASTON.DAT", nullptr,
     "tests/golden/high-bytes", {"lastcall.rip", "lastcall.ans", "lastcall.asc"}},
    {"hostile", "tests/golden/hostile/BRISKOLE.CFG", nullptr, "tests/golden/hostile/briskole.his",
     "tests/golden/hostile", {"lastten.rip", "lastten.ans", "lastten.asc"}},
    {"full LASTON.DAT", "tests/golden/full-laston/BRISKOLE.CFG", "tests/golden/full-laston/LASTON.DAT", nullptr,
     "tests/golden/full-laston", {"lastten.rip", "lastten.ans", "lastten.asc"}},
    {"speed labels", "tests/golden/speed-labels/BRISKOLE.CFG", "tests/golden/speed-labels/LASTON.DAT",
     "tests/golden/speed-labels/briskole.his", "tests/golden/speed-labels",
     {"lastcall.rip", "lastcall.ans", "lastcall.asc", "lastten.rip", "lastten.ans", "lastten.asc"}},
    {"widest", "tests/golden/widest/BRISKOLE.CFG", "tests/golden/widest/LASTON.DAT", nullptr, "tests/golden/widest",
     {"lastcall.rip", "lastcall.ans", "lastcall.asc", "lastten.rip", "lastten.ans", "lastten.asc"}},
};

// The entries of a history file, of either layout.
std::vector<HistoryEntry> entriesOf(const std::string& bytes) { return parseHistory(bytes).entries; }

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
    // none: the history keeps its entries, of unknown date, and is written
    // in the new layout, once.
    if (board.history) {
      std::string after = dir.read("briskole.his");
      EXPECT_EQ(after.substr(0, kHistoryMagic.size()), kHistoryMagic) << board.name;
      EXPECT_TRUE(entriesOf(after) == entriesOf(readSourceFile(board.history))) << board.name;
      ASSERT_EQ(runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true}).status, 0);
      EXPECT_TRUE(dir.read("briskole.his") == after) << board.name;
    }
  }
}

// A history started from LASTON.DAT holds its records, oldest first, as
// the example board's history does.
TEST(GoldenBulletins, AHistoryStartsFromEveryRecordOfLaston) {
  TempDir dir;
  dir.makeDir("text");
  dir.write("BRISKOLE.CFG", readSourceFile("tests/golden/full-laston/BRISKOLE.CFG"));
  dir.write("LASTON.DAT", readSourceFile("tests/golden/full-laston/LASTON.DAT"));
  ASSERT_EQ(runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true}).status, 0);
  std::vector<HistoryEntry> entries = entriesOf(dir.read("briskole.his"));
  EXPECT_TRUE(entries == entriesOf(readSourceFile("examples/board/briskole.his")));
  EXPECT_EQ(entries.size(), 12u);
}

}  // namespace
}  // namespace briskole
