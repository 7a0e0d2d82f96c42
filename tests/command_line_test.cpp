// The conventions of the command line: --help and --version print and touch
// no file, whatever board the directory holds; an unknown option does
// nothing but say so; -q keeps standard output empty.

#include <gtest/gtest.h>

#include "support/board.h"

namespace briskole {
namespace {

using namespace briskole::testing;

TEST(CommandLine, HelpAndVersionTouchNoFile) {
  Board board;
  // The board is complete, so an ordinary run would write bulletins into text; the empty listing
  // below shows that none took place.
  board.withSettings().withLastCallers("");
  const TempDir& dir = board.dir();
  struct Case {
    const char* arg;
    const char* starts;
  };
  // A Windows build names its system after the version.
  const char* version = windowsProgram() ? "briskole 1.20 (Windows " : "briskole 1.20\n";
  std::vector<Case> cases = {{"--help", "Usage: briskole"}, {"-h", "Usage: briskole"},
                             {"--version", version}, {"-V", version}};
  if (windowsProgram()) {
    for (const char* arg : {"/?", "-?", "/h"}) cases.push_back({arg, "Usage: briskole"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    ProcessResult r = board.run({c.arg});
    EXPECT_EQ(r.status, 0);
    // With position 0, rfind can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(r.out.rfind(programLines(c.starts), 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
    EXPECT_EQ(dir.listing("text"), "");
  }
}

const char kBoardSettings[] = "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n";

TEST(CommandLine, AnUnknownOptionGivesTheUsageAndTouchesNoFile) {
  TempDir dir;
  dir.makeDir("text");
  dir.write("briskole.cfg", kBoardSettings);
  // The unknown option stands last in each row, so that args.back() serves both as the trace and
  // as the name in the message. The rows also fix what wins: --help does not print its text when
  // --verbose follows, and a lone "-" counts as an option.
  for (std::vector<std::string> args : {std::vector<std::string>{"--config"}, {"CONFIG", "-x"}, {"-q", "-"},
                                        {"--help", "--verbose"}, {"WATCH", "--quit"}}) {
    SCOPED_TRACE(args.back());
    ProcessResult r = runBriskole(args, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(programLines("briskole: unknown option \"" + args.back() + "\"\nUsage: briskole"), 0), 0u)
        << r.err;
    // No LASTON.DAT created, no bulletin written.
    EXPECT_EQ(dir.listing(), "briskole.cfg text");
    EXPECT_EQ(dir.listing("text"), "");
  }
}

TEST(CommandLine, QuietRunsPrintNothingButFailuresAndNotices) {
  struct Case {
    const char* row;
    std::vector<std::string> args;
    bool laston;  // LASTON.DAT there before the run
    int status;
    std::string err;
  } cases[] = {
      {"done", {"-q"}, true, 0, ""},
      {"long form, after the tail", {"x", "--quiet"}, true, 0, ""},
      {"a notice", {"-q"}, false, 0, "briskole: LASTON.DAT did not exist; created it empty\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TempDir dir;
    dir.makeDir("text");
    dir.write("briskole.cfg", kBoardSettings);
    // Without the file, the run creates it, says so on standard error and still ends with status
    // 0.
    if (c.laston) dir.write("LASTON.DAT", "");
    ProcessResult r = runBriskole(c.args, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, programLines(c.err));
    // Quiet runs do their full work: even with no callers, all three bulletins are written.
    EXPECT_EQ(dir.listing("text"), "lastcall.ans lastcall.asc lastcall.rip");
  }
  // A directory without settings: -q does not silence the failure, which goes to standard error
  // with status 2.
  TempDir empty;
  ProcessResult r = runBriskole({"-q"}, ProcessOptions{.dir = empty.path(), .closedInput = true});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind(programLines("Can't find BRISKOLE.CFG in the current directory!\n"), 0), 0u) << r.err;
}

}  // namespace
}  // namespace briskole
