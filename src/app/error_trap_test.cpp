#include "app/error_trap.h"

#include <gtest/gtest.h>

#include "base/platform.h"

#include "support/fake_terminal.h"
#include "support/text.h"

namespace briskole {
namespace {

using testing::FakeTerminal;
using testing::rowText;

// The path and the fixed text are printed one after the other: the text
// starts on the next row when it does not fit after a long path, rather
// than being cut at column 80.
TEST(TrapHandler, TheLastCallersMessageIsThePathThenTheFixedText) {
  struct Case {
    std::string path;
    std::vector<std::string> rows;  // rows 4 on
  } cases[] = {
      {"/bbs/LASTON.DAT", {"/bbs/LASTON.DAT doesn't seem to exist!!!!", "the cause"}},
      {std::string(70, 'p'), {std::string(70, 'p'), " doesn't seem to exist!!!!", "the cause"}},
      {"", {" doesn't seem to exist!!!!", "the cause"}},
  };
  for (const Case& c : cases) {
    FakeTerminal io;
    Console console(io);
    TrapState traps;
    traps.armTrap(ErrorTrap::lastonMissing, c.path);
    runTrapHandler(console, traps, "the cause");
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(rowText(console.screen(), row), "") << c.path;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rowText(console.screen(), 4 + static_cast<int>(i)), c.rows[i]) << c.path;
      EXPECT_EQ(console.screen().cell(4 + static_cast<int>(i), 1).attr, 0x0C) << c.path;
    }
    EXPECT_EQ(console.screen().cursorRow(), 4 + static_cast<int>(c.rows.size()) + 3) << c.path;
    EXPECT_EQ(console.screen().attribute(), 0x07) << c.path;
  }
}

TEST(TrapHandler, PlainModeSaysMessageAndCauseOnStandardError) {
  FakeTerminal io(false, false);
  Console console(io);
  TrapState traps;
  traps.armTrap(ErrorTrap::outputPathBad);
  runTrapHandler(console, traps, "text/lastcall.ans: No space left on device");
  console.finish();
  EXPECT_EQ(io.err(),
            plainLines("Can't find the path to your output files....\nbriskole: text/lastcall.ans: No space left on device\n"));
}

}  // namespace
}  // namespace briskole
