// A console that can not be written is not a bulletin failure: the mode
// writes every file, and the exit status and standard error say what was lost.

#include <gtest/gtest.h>

#include "app/dispatch.h"
#include "support/board.h"
#include "support/fake_terminal.h"

namespace briskole {
namespace {

using namespace briskole::testing;

struct LostCase {
  const char* name;
  bool config;         // configuration mode, its answers piped in
  bool settings;       // a briskole.cfg to run with
  std::string output;  // standard output's redirection in sh, or "pipe"
  int status;
  std::string err;
};

TEST(LostConsole, EveryFileIsWrittenAndTheStatusSaysWhatWasLost) {
  const std::string full = "briskole: standard output: No space left on device\n";
  LostCase cases[] = {
      {"run mode, a full disk", false, true, ">/dev/full", 74, full},
      {"run mode, a closed descriptor", false, true, ">&-", 74, "briskole: standard output: Bad file descriptor\n"},
      {"run mode, a broken pipe with SIGPIPE ignored", false, true, "pipe", 74,
       "briskole: standard output: Broken pipe\n"},
      {"configuration mode, a full disk", true, false, ">/dev/full", 74, full},
      {"a trap's message and status win", false, false, ">/dev/full", 2,
       "Can't find BRISKOLE.CFG in the current directory!\nbriskole: briskole.cfg: No such file or directory\n" +
           full},
      {"standard error lost too: the status alone", false, true, ">/dev/full 2>/dev/full", 74, ""},
  };
  const Settings settings{"My BBS", "LASTON.DAT", "text/last", "y"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.withLastCallers("");
    if (c.settings) board.withSettings(settings);
    const TempDir& dir = board.dir();
    ProcessOptions options;
    options.dir = dir.path();
    options.input = c.config ? "My BBS\n" + dir.path() + "\ntext/last\ny\n" : "";
    options.closedInput = !c.config;
    std::string command = briskoleShellCommand() + (c.config ? " CONFIG " : " ") + c.output;
    if (c.output == "pipe") {
      // A fifo opened for reading and writing, then for writing, and the
      // reading end closed again: a pipe nobody reads, before the program starts.
      command = "mkfifo p && exec 3<>p 4>p 3>&- && rm p && trap '' PIPE && " + briskoleShellCommand() + " >&4";
    }
    ProcessResult r = runProcess({"sh", "-c", command}, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.config) {
      EXPECT_EQ(dir.read("briskole.cfg"), settingsFile({"My BBS", dir.path() + "/LASTON.DAT", "text/last", "y"}));
    } else if (c.settings) {
      EXPECT_EQ(dir.listing("text"), "last.ans last.asc last.rip");
    }
  }
}

TEST(LostConsole, AMessageTheScreenNeverShowedGoesToStandardError) {
  TempDir dir;
  InDirectory in(dir.path());
  FakeTerminal terminal;
  terminal.loseOutput();
  EXPECT_EQ(runProgram({}, terminal), 2);
  EXPECT_EQ(terminal.err(),
            "Can't find BRISKOLE.CFG in the current directory!\nbriskole: briskole.cfg: No such file or directory\n"
            "briskole: standard output: No space left on device\n");
}

}  // namespace
}  // namespace briskole
