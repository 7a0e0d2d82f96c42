// The codes of the sysop's art that tell when a caller was first seen,
// @DATE@ and @SEEN@, as a run fills them: the newest entry's moment in the
// bulletins, each caller's in a list, blanks for a caller of unknown date,
// and the run's own time on a board that keeps no history.

#include <gtest/gtest.h>

#include <ctime>

#include "support/board.h"
#include "support/record.h"

namespace briskole {
namespace {

using namespace briskole::testing;

const char kDated[] = "datefmt=%Y-%m-%d\r\ntimefmt=%H.%M\r\n";

// Today's date and the time of day as the formats above give them, now.
std::string localNow(const char* format) {
  std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, format, std::localtime(&now));
  return text;
}

// "@DATE@ @SEEN@" of a caller of unknown date.
const std::string kBlank(16, ' ');

std::string record(int number, const char* name) { return recordBytes({.number = number, .name = name}); }

TEST(DateCodes, TheBulletinAndEachListedCallerShowWhenTheyWereFirstSeen) {
  Board board;
  board.dir().makeDir("art");
  board.withSettings(kTestSettings, std::string("list=text/lastten\r\nlistart=art/ten\r\nart=art/one\r\n") + kDated);
  board.withFile("art/one.asc", "[@DATE@|@SEEN:>7@]");
  board.withFile("art/ten.mid.asc", "@NAME@ [@DATE@ @SEEN@]\r\n");
  // No history yet: it starts from LASTON.DAT, whose callers have no date.
  board.withLastCallers(record(2, "BOB") + record(1, "ANN"));
  ProcessResult r = board.run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(board.read("text/lastcall.asc"), "[          |       ]\r\n%PA\r\n");
  EXPECT_EQ(board.read("text/lastten.asc"), "BOB [" + kBlank + "]\r\nANN [" + kBlank + "]\r\n%PA\r\n");

  // A new caller is seen now.
  std::string date = localNow("%Y-%m-%d");
  board.withLastCallers(record(3, "CAT") + record(2, "BOB"));
  r = board.run();
  ASSERT_EQ(r.status, 0) << r.err;
  std::string time = localNow("%H.%M");
  ASSERT_EQ(date, localNow("%Y-%m-%d")) << "the day changed during the test";
  EXPECT_EQ(board.read("text/lastcall.asc"), "[" + date + "|  " + time + "]\r\n%PA\r\n");
  EXPECT_EQ(board.read("text/lastten.asc"),
            "CAT [" + date + " " + time + "]\r\nBOB [" + kBlank + "]\r\nANN [" + kBlank + "]\r\n%PA\r\n");
}

TEST(DateCodes, WithoutAHistoryTheRunsOwnTime) {
  Board board;
  board.dir().makeDir("art");
  board.withSettings(kTestSettings, std::string("art=art/one\r\n") + kDated);
  board.withFile("art/one.asc", "@DATE@");
  board.withLastCallers(record(1, "ANN"));
  std::string date = localNow("%Y-%m-%d");
  ProcessResult r = board.run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(board.read("text/lastcall.asc"), date + "\r\n%PA\r\n");
  EXPECT_FALSE(board.dir().exists("briskole.his"));
}

}  // namespace
}  // namespace briskole
