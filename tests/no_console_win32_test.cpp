// The program started with no console and no standard handles, as a
// windowed BBS or a scheduled task starts it: its files are written and
// its status says how that went.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/detached_win32.h"
#include "support/golden.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;

// Lays out a copy of the example board, with a text directory for the bulletins to land in. The
// watch test later changes this copy's record, so the source tree's own files stay as they are.
void exampleBoard(const TempDir& dir) {
  dir.makeDir("text");
  dir.write("BRISKOLE.CFG", readSourceFile("examples/board/BRISKOLE.CFG"));
  dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
  dir.write("briskole.his", readSourceFile("examples/board/briskole.his"));
}

TEST(NoConsole, ARunWritesTheBulletinsAndEndsWithZero) {
  TempDir dir;
  exampleBoard(dir);
  DetachedProgram run({}, dir.path());
  EXPECT_EQ(run.wait(20s), 0);
  for (const char* file : {"lastcall.rip", "lastcall.ans", "lastcall.asc", "lastten.asc"}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(dir.read(std::string("text/") + file) ==
                readSourceFile(std::string("tests/golden/example-board/") + file));
  }
}

TEST(NoConsole, AFailureStillHasItsStatus) {
  TempDir dir;
  DetachedProgram run({}, dir.path());
  EXPECT_EQ(run.wait(20s), 2);  // no briskole.cfg
}

TEST(NoConsole, AWatchKeepsRunningAndUpdates) {
  TempDir dir;
  exampleBoard(dir);
  DetachedProgram watch({"WATCH"}, dir.path());
  // Polls every 50 ms for up to 20 s until the file's bytes satisfy done; a file that is not there
  // yet counts as empty bytes.
  auto waitFor = [&](const std::string& file, auto done) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done(dir.exists(file) ? dir.read(file) : std::string()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    // Read once more after the loop, so a change that arrived during the last sleep still counts.
    return done(dir.read(file));
  };
  ASSERT_TRUE(waitFor("text/lastcall.asc", [](const std::string& bytes) { return !bytes.empty(); }));
  // A wait of 0 ms only polls: -1 means the program is still running, where a finished one would
  // give its exit status.
  EXPECT_EQ(watch.wait(0ms), -1) << "the watch ended";
  // Taken before the record changes, as the later wait looks for bytes that differ from these.
  std::string first = dir.read("text/lastcall.asc");
  std::string record = readSourceFile("examples/board/LASTON.DAT");
  record[0] = static_cast<char>(record[0] + 1);  // the next caller number
  dir.write("LASTON.DAT", record);
  EXPECT_TRUE(waitFor("text/lastcall.asc", [&](const std::string& bytes) { return bytes != first; }));
  EXPECT_EQ(watch.wait(0ms), -1) << "the watch ended";
}

}  // namespace
}  // namespace briskole
