// The sysop's art filled for fixed boards, against bytes kept in
// tests/golden: the example art for the example board, and templates that
// put every code, width and alignment through a hostile caller and history.
// BRISKOLE_WRITE_GOLDEN=1 writes the expected files anew instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "caller/history.h"
#include "support/golden.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

struct ArtBoard {
  const char* name;
  std::string settings;             // BRISKOLE.CFG
  const char* board;                // LASTON.DAT and briskole.his come from here
  const char* art;                  // copied to art/ beside the board
  std::vector<const char*> artFiles;
  const char* expected;
};

const char* const kOutputs[] = {"lastcall.rip", "lastcall.ans", "lastcall.asc",
                                "lastten.rip",  "lastten.ans",  "lastten.asc"};

// The example board's settings with its art lines taken in.
std::string exampleSettingsWithArt() {
  std::string settings = readSourceFile("examples/board/BRISKOLE.CFG");
  for (const char* line : {"#art=", "#listart="}) {
    std::size_t at = settings.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) settings.erase(at, 1);
  }
  return settings;
}

TEST(GoldenArt, SameBytesOnEveryMachine) {
  bool write = std::getenv("BRISKOLE_WRITE_GOLDEN") != nullptr;
  const ArtBoard boards[] = {
      {"example art", exampleSettingsWithArt(), "examples/board", "examples/art",
       {"lastcall.rip", "lastcall.ans", "lastcall.asc", "lastten.top.rip", "lastten.mid.rip", "lastten.bot.rip",
        "lastten.top.ans", "lastten.mid.ans", "lastten.bot.ans", "lastten.top.asc", "lastten.mid.asc",
        "lastten.bot.asc"},
       "tests/golden/example-art"},
      {"hostile art", readSourceFile("tests/golden/hostile-art/BRISKOLE.CFG"), "tests/golden/hostile-art",
       "tests/golden/hostile-art/art",
       {"hostile.rip", "hostile.ans", "hostile.asc", "hostile.top.rip", "hostile.mid.rip", "hostile.bot.rip",
        "hostile.top.ans", "hostile.mid.ans", "hostile.bot.ans", "hostile.top.asc", "hostile.mid.asc",
        "hostile.bot.asc"},
       "tests/golden/hostile-art"},
      {"speed labels art",
       readSourceFile("tests/golden/speed-labels/BRISKOLE.CFG") + "art=art/speed\r\nlistart=art/speed\r\n",
       "tests/golden/speed-labels", "tests/golden/speed-labels/art",
       {"speed.rip", "speed.ans", "speed.asc", "speed.mid.rip", "speed.mid.ans", "speed.mid.asc"},
       "tests/golden/speed-labels-art"},
  };
  for (const ArtBoard& board : boards) {
    SCOPED_TRACE(board.name);
    TempDir dir;
    dir.makeDir("board");
    dir.makeDir("board/text");
    dir.makeDir("board/art");
    dir.makeDir("art");
    dir.write("board/BRISKOLE.CFG", board.settings);
    std::string history = readSourceFile(std::string(board.board) + "/briskole.his");
    dir.write("board/LASTON.DAT", readSourceFile(std::string(board.board) + "/LASTON.DAT"));
    dir.write("board/briskole.his", history);
    for (const char* file : board.artFiles) {
      std::string bytes = readSourceFile(std::string(board.art) + "/" + file);
      dir.write(std::string("art/") + file, bytes);        // ../art/, as the example board names it
      dir.write(std::string("board/art/") + file, bytes);  // art/, as the hostile board does
    }
    ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.file("board"), .closedInput = true});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : kOutputs) {
      std::string got = dir.read(std::string("board/text/") + file);
      std::string kept = std::string(board.expected) + "/" + file;
      if (write) {
        writeSourceFile(kept, got);
        continue;
      }
      std::string want = readSourceFile(kept);
      EXPECT_TRUE(got == want) << kept << ": " << firstDifference(got, want);
    }
    // The last caller is the newest in the history already: it keeps its
    // entries, in the new layout.
    std::string after = dir.read("board/briskole.his");
    EXPECT_EQ(after.substr(0, kHistoryMagic.size()), kHistoryMagic);
    EXPECT_TRUE(parseHistory(after).entries == parseHistory(history).entries);
  }
}

}  // namespace
}  // namespace briskole
