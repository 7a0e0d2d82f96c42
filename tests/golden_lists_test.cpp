// The lists of last callers of fixed boards against bytes kept in
// tests/golden, from each board's briskole.cfg and briskole.his. The same
// files are expected from every build, whatever the machine. With
// BRISKOLE_WRITE_GOLDEN=1 in the environment the kept files are written
// anew instead (then look at them before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bulletin/list_bulletins.h"
#include "caller/caller_fields.h"
#include "caller/history.h"
#include "config/own_settings.h"
#include "config/settings.h"
#include "support/ansi_screen.h"
#include "support/golden.h"

namespace briskole {
namespace {

using namespace briskole::testing;

struct Board {
  const char* name;
  const char* directory;  // briskole.cfg and briskole.his
  const char* expected;   // where the lists are kept, under the base name of `list`
  std::size_t listed;
};

const Board kBoards[] = {
    // A dozen callers, two of them the hidden sysop.
    {"example board", "examples/board", "tests/golden/example-board", 10},
    // Bytes 00h-FFh, BBS codes, RIPscrip's | \ !, the longest texts, 15 of 16 callers.
    {"hostile", "tests/golden/hostile", "tests/golden/hostile", 15},
};

struct Lists {
  std::string base;
  std::string rip, ans, asc;
};

Lists listsOf(const Board& board) {
  std::string cfg = readSourceFile(std::string(board.directory) + "/BRISKOLE.CFG");
  ItemReader reader{std::string_view(cfg)};
  Settings settings = readSettingsFrom(reader);
  ItemReader::Rest rest = reader.restOfFile();
  OwnSettings own = parseOwnSettings(rest.bytes, rest.firstLine);
  History history = parseHistory(readSourceFile(std::string(board.directory) + "/briskole.his"));
  EXPECT_EQ(history.droppedBytes, 0u) << board.name;
  std::vector<CallerFields> callers;
  for (const ListedCaller& caller : listedCallers(history, own.hide, own.count)) {
    callers.push_back(deriveCallerFields(caller.record, settings));
  }
  EXPECT_EQ(callers.size(), board.listed) << board.name;
  Lists lists;
  lists.base = own.list.substr(own.list.rfind('/') + 1);
  lists.rip = ripList(settings, callers);
  lists.ans = ansiList(settings, callers);
  lists.asc = asciiList(settings, callers);
  return lists;
}

TEST(GoldenLists, SameBytesOnEveryMachine) {
  bool write = std::getenv("BRISKOLE_WRITE_GOLDEN") != nullptr;
  for (const Board& board : kBoards) {
    Lists lists = listsOf(board);
    ASSERT_FALSE(lists.base.empty()) << board.name << ": no list= in its BRISKOLE.CFG";
    for (auto [extension, got] : {std::pair{".rip", &lists.rip}, {".ans", &lists.ans}, {".asc", &lists.asc}}) {
      std::string kept = std::string(board.expected) + "/" + lists.base + extension;
      if (write) {
        writeSourceFile(kept, *got);
        continue;
      }
      std::string want = readSourceFile(kept);
      EXPECT_TRUE(*got == want) << kept << ": " << firstDifference(*got, want);
    }
  }
}

// Played on a caller's 80x25 terminal, pause code and all: nothing scrolls,
// and every cell drawn is in the title (rows 1-3, short of the last column,
// where a terminal would wrap), the panel (columns 4-74), the credit or the
// pause code's place, whatever the callers' texts hold.
TEST(GoldenLists, AnsiListsFitTheScreen) {
  for (const Board& board : kBoards) {
    AnsiScreen screen;
    screen.playCp437(listsOf(board).ans);
    EXPECT_EQ(screen.scrolls(), 0) << board.name;
    int panelBottom = 6 + static_cast<int>(board.listed) + 1;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (!screen.at(row, col).written) continue;
        bool title = row <= 3 && col <= 79;
        bool inPicture = row <= panelBottom && col >= 4 && col <= 74;
        bool credit = row == panelBottom + 1 && col >= 4 && col <= 33;
        bool pause = row == panelBottom + 2 && col <= 3;
        EXPECT_TRUE(title || inPicture || credit || pause) << board.name << ": " << row << "," << col;
      }
    }
  }
}

}  // namespace
}  // namespace briskole
