// The conventions of the command line: --help and --version print and touch
// no file, whatever board the directory holds.

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

TEST(CommandLine, HelpAndVersionTouchNoFile) {
  TempDir dir;
  dir.makeDir("text");
  dir.write("LASTON.DAT", "");
  dir.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n");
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
    ProcessResult r = runBriskole({c.arg}, ProcessOptions{dir.path(), "", true});
    EXPECT_EQ(r.status, 0) << c.arg;
    EXPECT_EQ(r.out.rfind(programLines(c.starts), 0), 0u) << c.arg << ": " << r.out;
    EXPECT_EQ(r.err, "") << c.arg;
    EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text") << c.arg;
    EXPECT_EQ(dir.listing("text"), "") << c.arg;
  }
}

}  // namespace
}  // namespace briskole
