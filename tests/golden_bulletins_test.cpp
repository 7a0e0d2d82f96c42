// The bulletins of fixed boards against bytes kept in tests/golden. The same
// files are expected from every build, whatever the machine's byte order,
// `char` signedness or word size.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

std::string readSourceFile(const std::string& relative) {
  std::ifstream in(std::string(BRISKOLE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where two byte strings first differ, for the failure message.
std::string firstDifference(const std::string& got, const std::string& want) {
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return "first difference at byte " + std::to_string(i) + " of " + std::to_string(want.size());
}

struct Board {
  const char* name;
  const char* settings;     // BRISKOLE.CFG: LASTON.DAT here, bulletins text/lastcall
  const char* lastCallers;  // LASTON.DAT
  const char* expected;     // directory of lastcall.rip, .ans, .asc
};

// high-bytes: every text holds bytes 80h-FFh, the caller number is
// negative and the new-user flag is FF00h (negative: not a new user).
const Board kBoards[] = {
    {"example board", "examples/board/BRISKOLE.CFG", "examples/board/LASTON.DAT", "tests/golden/example-board"},
    {"high bytes", "tests/golden/high-bytes/BRISKOLE.CFG", "tests/golden/high-bytes/LASTON.DAT",
     "tests/golden/high-bytes"},
};

TEST(GoldenBulletins, SameBytesOnEveryMachine) {
  for (const Board& board : kBoards) {
    TempDir dir;
    dir.makeDir("text");
    dir.write("BRISKOLE.CFG", readSourceFile(board.settings));
    dir.write("LASTON.DAT", readSourceFile(board.lastCallers));
    ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
    ASSERT_EQ(r.status, 0) << board.name << ": " << r.err;
    for (const char* extension : {"rip", "ans", "asc"}) {
      std::string got = dir.read(std::string("text/lastcall.") + extension);
      std::string want = readSourceFile(std::string(board.expected) + "/lastcall." + extension);
      EXPECT_TRUE(got == want) << board.name << ", ." << extension << ": " << firstDifference(got, want);
    }
  }
}

}  // namespace
}  // namespace briskole
