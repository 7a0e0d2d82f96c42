// The README's lines for a board's logoff event and for cron, taken from
// README.md and run as a sysop copies them: on a fresh board in the
// README's layout, with the program where the package installs it and the
// short PATH of an event runner or cron. Only the board's directory and the
// program's path are this test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unistd.h>

#include "support/golden.h"
#include "support/process.h"
#include "support/readme.h"
#include "support/temp_dir.h"
#include "support/text.h"

namespace briskole {
namespace {

using namespace briskole::testing;

constexpr char kBoard[] = "/home/bbs";
constexpr char kProgram[] = "/usr/bin/briskole";
const char* const kBulletins[] = {"lastcall.rip", "lastcall.ans", "lastcall.asc",
                                  "lastten.rip",  "lastten.ans",  "lastten.asc"};

// The example board in `dir`, as the README lays a board out: LASTON.DAT,
// briskole.cfg and the history in the board's directory, the bulletins in
// text/ below it, and no log directory yet.
void exampleBoard(const TempDir& dir) {
  for (const char* file : {"BRISKOLE.CFG", "LASTON.DAT", "briskole.his"}) {
    dir.write(file, readSourceFile(std::string("examples/board/") + file));
  }
  dir.makeDir("text");
}

// The README's `lines` with the board in `dir` and the program under test.
std::string onBoard(const std::string& lines, const TempDir& dir) {
  EXPECT_NE(lines.find(kBoard), std::string::npos) << lines;
  EXPECT_NE(lines.find(kProgram), std::string::npos) << lines;
  return replacedAll(replacedAll(lines, kProgram, briskoleShellCommand()), kBoard, dir.path());
}

// The shell command of the README's crontab line: what follows its five
// time fields, in which cron would take a "%" for a line end.
std::string cronCommand(const std::string& line) {
  std::size_t at = 0;
  for (int field = 0; field < 5; ++field) {
    at = line.find_first_not_of(' ', line.find(' ', at));
  }
  std::string command = line.substr(at, line.find('\n') - at);
  EXPECT_EQ(command.find('%'), std::string::npos) << "cron ends the command at a %: " << command;
  return command;
}

// Runs `command` under sh with nothing of the test's environment but a
// short PATH, as a BBS's event runner or cron runs it.
ProcessResult runAsEvent(const std::vector<std::string>& command, const TempDir& dir) {
  std::vector<std::string> argv = {"env", "-i", "PATH=/usr/bin:/bin", "HOME=" + dir.path()};
  argv.insert(argv.end(), command.begin(), command.end());
  return runProcess(argv, ProcessOptions{.dir = "/", .closedInput = true});
}

// The log with the time a line starts with, before ": briskole ended", as "<date>".
std::string undated(const std::string& log) {
  std::string out;
  for (std::size_t start = 0; start < log.size();) {
    std::size_t end = std::min(log.find('\n', start), log.size());
    std::string line = log.substr(start, end - start);
    std::size_t ended = line.find(": briskole ended");
    out += (ended == std::string::npos ? line : "<date>" + line.substr(ended)) + "\n";
    start = end + 1;
  }
  return out;
}

TEST(ReadmeLines, TheLogoffScriptAndTheCronLineWriteTheBulletinsAndTheLog) {
  const std::string missing = "Can't find BRISKOLE.CFG in the current directory!\n"
                              "briskole: briskole.cfg: No such file or directory\n";
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const TempDir&)> command;
    std::string failedLog;  // what the log holds after a run without briskole.cfg
  } cases[] = {
      {"logoff script",
       [](const TempDir& dir) {
         dir.write("logoff.sh", onBoard(readmeBlock("sh", "# logoff event"), dir));
         return std::vector<std::string>{"sh", dir.file("logoff.sh")};
       },
       missing + "<date>: briskole ended with status 2\n"},
      {"cron line",
       [](const TempDir& dir) {
         return std::vector<std::string>{"sh", "-c", onBoard(cronCommand(readmeBlock("", "* * * *")), dir)};
       },
       missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    exampleBoard(dir);
    std::vector<std::string> command = c.command(dir);
    ProcessResult r = runAsEvent(command, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* file : kBulletins) {
      EXPECT_EQ(dir.read(std::string("text/") + file), readSourceFile(std::string("tests/golden/example-board/") + file))
          << file;
    }
    // Quiet: a run that went well logs nothing.
    EXPECT_EQ(dir.read("logs/briskole.log"), "");

    unlink(dir.file("BRISKOLE.CFG").c_str());
    r = runAsEvent(command, dir);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(undated(dir.read("logs/briskole.log")), c.failedLog);
  }
}

}  // namespace
}  // namespace briskole
