// The history of callers and the lists of the last callers, as a run keeps
// and writes them on a board: briskole.his beside briskole.cfg, the lists
// at the name of the `list` setting.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/board.h"
#include "support/record.h"

namespace briskole {
namespace {

using namespace briskole::testing;

const Settings kNoPause{"My BBS", "LASTON.DAT", "text/lastcall", "n"};
const std::string kFour = settingsFile(kNoPause);

// Callers as this board's tests have them: no new user, a slow modem.
const RecordFields kCaller{.location = "Springfield", .speed = "2400", .newUser = 0};

std::string recordOf(int caller, const std::string& name) {
  RecordFields fields = kCaller;
  fields.number = caller;
  fields.name = name;
  return recordBytes(fields);
}

std::string callers(int from, int to) { return callerRecords(from, to, kCaller); }

class LastCallers : public ::testing::Test {
 protected:
  ProcessResult run() { return board.run(); }
  struct stat stamp(const char* name) const {
    struct stat info {};
    stat(dir.file(name).c_str(), &info);
    return info;
  }
  Board board;
  const TempDir& dir = board.dir();
};

TEST_F(LastCallers, TheHistoryKeepsEachCallerOnceTheNewestHundred) {
  struct Case {
    const char* name;
    std::string list;      // the list setting's line, or none
    std::string history;   // briskole.his before, or none
    std::string laston;    // LASTON.DAT
    std::string after;     // briskole.his after ("" : none)
    std::string notice;    // standard error
  } cases[] = {
      {"a new caller is added", "list=text/lastten\r\n", callers(1, 2), recordOf(3, "CALLER 3"), callers(1, 3), ""},
      {"the first caller makes the history", "list=text/lastten\r\n", "", recordOf(1, "CALLER 1"), callers(1, 1),
       ""},
      {"the same record read again is one caller", "list=text/lastten\r\n", callers(1, 2), recordOf(2, "CALLER 2"),
       callers(1, 2), ""},
      {"the 101st caller pushes out the first", "list=text/lastten\r\n", callers(1, 100),
       recordOf(101, "CALLER 101"), callers(2, 101), ""},
      {"an empty last-callers file adds nothing", "list=text/lastten\r\n", callers(1, 2), "", callers(1, 2), ""},
      {"a damaged history keeps its whole records", "list=text/lastten\r\n", callers(1, 3) + "0123456789",
       recordOf(4, "CALLER 4"), callers(1, 4),
       "briskole: briskole.his was damaged (10 bytes after its last whole record); kept its 3 whole records\n"},
      {"a damaged history is mended when no new caller came", "list=text/lastten\r\n", callers(1, 3) + "0123456789",
       recordOf(3, "CALLER 3"), callers(1, 3),
       "briskole: briskole.his was damaged (10 bytes after its last whole record); kept its 3 whole records\n"},
      {"a board without a list gets no history", "", "", recordOf(1, "CALLER 1"), "", ""},
      {"a history left by an earlier list stays as it is", "", callers(1, 2), recordOf(3, "CALLER 3"), callers(1, 2),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("briskole.cfg", kFour + c.list);
    for (const char* file : {"briskole.his", "text/lastten.rip", "text/lastten.ans", "text/lastten.asc"}) {
      unlink(dir.file(file).c_str());
    }
    if (!c.history.empty()) dir.write("briskole.his", c.history);
    dir.write("LASTON.DAT", c.laston);
    ProcessResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.notice);
    if (c.after.empty()) {
      EXPECT_FALSE(dir.exists("briskole.his"));
    } else {
      EXPECT_TRUE(dir.read("briskole.his") == c.after);
    }
    EXPECT_EQ(dir.exists("text/lastten.asc"), !c.list.empty());
  }
}

TEST_F(LastCallers, HiddenCallersAreKeptButNotListed) {
  dir.write("briskole.cfg", kFour + "list=text/lastten\r\nhide=the sysop\r\n");
  dir.write("briskole.his", recordOf(1, "JOHN Q PUBLIC") + recordOf(2, "THE SYSOP"));
  dir.write("LASTON.DAT", recordOf(3, "MARY SMITH"));
  ProcessResult r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("briskole.his").size(), 3u * 92);
  EXPECT_NE(dir.read("briskole.his").find("THE SYSOP"), std::string::npos);
  for (const char* list : {"text/lastten.rip", "text/lastten.ans", "text/lastten.asc"}) {
    std::string shown = dir.read(list);
    EXPECT_NE(shown.find("JOHN Q PUBLIC"), std::string::npos) << list;
    EXPECT_NE(shown.find("MARY SMITH"), std::string::npos) << list;
    EXPECT_EQ(shown.find("SYSOP"), std::string::npos) << list;
    EXPECT_LT(shown.find("MARY SMITH"), shown.find("JOHN Q PUBLIC")) << list << ": newest first";
  }
}

TEST_F(LastCallers, ARunWithNothingNewWritesNoFile) {
  dir.write("briskole.cfg", kFour + "list=text/lastten\r\n");
  dir.write("LASTON.DAT", recordOf(1, "CALLER 1"));
  ASSERT_EQ(run().status, 0);
  const char* files[] = {"briskole.his", "text/lastcall.asc", "text/lastten.rip", "text/lastten.ans",
                         "text/lastten.asc"};
  std::vector<struct stat> before;
  for (const char* file : files) before.push_back(stamp(file));
  ASSERT_EQ(run().status, 0);
  for (std::size_t i = 0; i < std::size(files); ++i) {
    struct stat now = stamp(files[i]);
    EXPECT_EQ(now.st_ino, before[i].st_ino) << files[i];
    EXPECT_EQ(now.st_mtim.tv_nsec, before[i].st_mtim.tv_nsec) << files[i];
  }
}

TEST_F(LastCallers, BadListSettingsStopTheRunNamingTheLine) {
  struct Case {
    std::string own;
    std::string cause;
  } cases[] = {
      {"# mine\r\nlst=text/lastten\r\n",
       "briskole: briskole.cfg: line 6: unknown setting \"lst\" (edit line 6; CONFIG keeps it)\n"},
      {"count=16\r\n", "briskole: briskole.cfg: line 5: "},
      {"list=text/lastcall\r\n", "briskole: briskole.cfg: the list has the bulletins' own name \"text/lastcall\" "
                                  "(edit the list= line; CONFIG keeps it)\n"},
  };
  dir.write("LASTON.DAT", recordOf(1, "CALLER 1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own);
    dir.write("briskole.cfg", kFour + c.own);
    ProcessResult r = run();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("Please run BRISKOLE CONFIG, you config file is corrupt/old\n" + c.cause, 0), 0u) << r.err;
    EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
  }
}

TEST_F(LastCallers, ConfigurationKeepsTheLinesAfterTheFour) {
  const std::string own = "# the list of the last callers\r\nlist=text/lastten\nhide=The Sysop\r\n";
  dir.write("BRISKOLE.CFG", "Old BBS\r\nLASTON.DAT\r\nold/last\r\ny\r\n" + own);
  dir.write("LASTON.DAT", "");
  ProcessResult r = runBriskole({"CONFIG"}, ProcessOptions{.dir = dir.path(),
                                                           .input = "New BBS\n" + dir.path() + "\ntext/lastcall\nn\n"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("BRISKOLE.CFG"),
            "New BBS\r\n" + dir.path() + "/LASTON.DAT\r\ntext/lastcall\r\nn\r\n" + own);
}

}  // namespace
}  // namespace briskole
