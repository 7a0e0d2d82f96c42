// Every mode runs within a small stack (ulimit -s 64), as a board's
// service may be started with.

#include <gtest/gtest.h>

#include "support/board.h"
#include "support/process.h"
#include "support/record.h"

namespace briskole {
namespace {

using namespace briskole::testing;

TEST(SmallStack, EveryModeRunsInSixtyFourKilobytes) {
  struct Case {
    const char* name;
    std::string command;
    bool writesBulletins;
  } cases[] = {
      {"run mode", "", true},
      {"configuration", "CONFIG <answers", false},
      // Stopped by SIGTERM after its first update, which ends it with 0.
      {"watch mode", "WATCH & sleep 1; kill -TERM $!; wait $!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.withSettings(kTestSettings, "list=text/lastten\r\n").withLastCallers(recordBytes());
    // Four answers, one a line, for the CONFIG case. The shell redirects this file itself, because
    // the process is started with its standard input closed.
    board.withFile("answers", "My BBS\n" + board.path() + "\ntext/lastcall\ny\n");
    // The limit is set in the shell and inherited by the program it starts; with && nothing runs
    // if setting it fails. In the watch case the shell's last command is wait, so the status
    // checked is the program's own.
    ProcessResult r = runProcess({"sh", "-c", "ulimit -s 64 && " + briskoleShellCommand() + " " + c.command},
                                 {.dir = board.path(), .closedInput = true});
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.writesBulletins) {
      EXPECT_TRUE(board.bulletins() == board.bulletinsFor(recordBytes()));
    }
  }
}

TEST(SmallStack, TheSysopsArtIsReadInSixtyFourKilobytes) {
  Board board;
  board.withSettings(kTestSettings, "art=art/lastcall\r\n").withLastCallers(recordBytes());
  board.dir().makeDir("art");
  board.withFile("art/lastcall.asc", "@BBS@\r\n");
  ProcessResult r = runProcess({"sh", "-c", "ulimit -s 64 && " + briskoleShellCommand()},
                               {.dir = board.path(), .closedInput = true});
  EXPECT_EQ(r.status, 0) << r.err;
  // @BBS@ in the art becomes the board name of the settings, and the %PA line, which the art
  // lacks, comes from the pause answer "y".
  EXPECT_EQ(board.read("text/lastcall.asc"), "My BBS\r\n%PA\r\n");
}

}  // namespace
}  // namespace briskole
