// The README's batch lines for a Windows BBS's logoff event, taken from
// README.md and run by cmd as a sysop copies them (README.txt holds them
// with CR LF): on a fresh board in the README's layout, the folder of
// briskole.exe and briskole.cfg, and no log folder yet. Only the folder
// that stands for C:\BBS is this test's own.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/golden.h"
#include "support/process.h"
#include "support/readme.h"
#include "support/temp_dir.h"
#include "support/text.h"

namespace briskole {
namespace {

using namespace briskole::testing;

constexpr char kBbs[] = "C:\\BBS";

std::string withBackslashes(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

// The text up to the first line end, for a failure message.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(ReadmeBatch, TheLogoffBatchWritesTheBulletinsAndTheLog) {
  TempDir dir;  // C:\BBS
  dir.makeDir("BRISKOLE");
  dir.makeDir("BRISKOLE/text");
  for (const char* file : {"BRISKOLE.CFG", "LASTON.DAT", "briskole.his"}) {
    dir.write(std::string("BRISKOLE/") + file, readSourceFile(std::string("examples/board/") + file));
  }
  std::filesystem::copy_file(briskoleBinary(), dir.file("BRISKOLE/briskole.exe"));
  std::string batch = readmeBlock("bat", "rem logoff event");
  ASSERT_NE(batch.find(std::string(kBbs) + "\\BRISKOLE\\briskole.exe"), std::string::npos) << batch;
  dir.write("logoff.bat", replacedAll(replacedAll(batch, kBbs, withBackslashes(dir.path())), "\n", "\r\n"));
  std::vector<std::string> logoff = {"cmd", "/c", withBackslashes(dir.file("logoff.bat"))};

  ProcessResult r = runProcess(logoff, ProcessOptions{.closedInput = true});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* file : {"lastcall.rip", "lastcall.ans", "lastcall.asc", "lastten.rip", "lastten.ans", "lastten.asc"}) {
    EXPECT_EQ(dir.read(std::string("BRISKOLE/text/") + file),
              readSourceFile(std::string("tests/golden/example-board/") + file))
        << file;
  }
  std::string log = dir.read("LOGS/briskole.log");
  EXPECT_NE(log.find("All Done"), std::string::npos) << log;
  EXPECT_EQ(log.find("ended with status"), std::string::npos) << log;

  // A failure is logged with its cause and status, and the batch ends with it.
  std::filesystem::remove(dir.file("BRISKOLE/BRISKOLE.CFG"));
  r = runProcess(logoff, ProcessOptions{.closedInput = true});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  log = dir.read("LOGS/briskole.log");
  EXPECT_NE(log.find("Can't find BRISKOLE.CFG in the current directory!\r\nbriskole: briskole.cfg: "), std::string::npos)
      << log;
  EXPECT_NE(log.find(" briskole ended with status 2 \r\n"), std::string::npos) << firstLine(log.substr(log.rfind("Can't")));
}

}  // namespace
}  // namespace briskole
