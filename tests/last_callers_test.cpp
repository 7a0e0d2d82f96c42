// The history of callers and the lists of the last callers, as a run keeps
// and writes them on a board: briskole.his beside briskole.cfg, the lists
// at the name of the `list` setting.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "caller/history.h"
#include "support/board.h"
#include "support/record.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// The base settings of these tests. It has to stand above kFour, which is built from it: the
// objects of one source file are initialized in the order they are written.
const Settings kNoPause{"My BBS", "LASTON.DAT", "text/lastcall", "n"};
const std::string kFour = settingsFile(kNoPause);

// Three callers the tests name.
const std::string kJohn = recordBytes({.number = 1, .name = "JOHN Q PUBLIC"});
const std::string kSysop = recordBytes({.number = 2, .name = "THE SYSOP"});
const std::string kMary = recordBytes({.number = 3, .name = "MARY SMITH"});

// The records of a history file of either layout, oldest first, joined.
std::string recordsOf(const std::string& history) {
  // The records are joined without their dates and without the file's own framing, so a history in
  // the old layout compares equal to the same callers in the new one. The append is given a length
  // because a record is raw bytes, in which a zero must not end the copy.
  std::string records;
  for (const HistoryEntry& entry : parseHistory(history).entries) records.append(entry.record.data(), entry.record.size());
  return records;
}

class LastCallers : public ::testing::Test {
 protected:
  ProcessResult run() { return board.run(); }
  // The keyword struct is needed here, since stat is also the name of the function called below.
  struct stat stamp(const char* name) const {
    struct stat info {};
    stat(dir.file(name).c_str(), &info);
    return info;
  }
  Board board;
  // Bound to the directory that board owns, so board has to be declared first: members are
  // initialized in the order of declaration.
  const TempDir& dir = board.dir();
};

// Each case gives the files before a run and the history expected after it. Two limits meet here.
// The history holds 100 callers, so with 105 whole records and one new caller the newest 99 stay,
// 7 to 105, and 106 makes the hundred. A history is read up to 65536 bytes: at 92 bytes a record,
// 713 records are 65596 bytes, of which 712 whole ones (65504 bytes) fit. Caller 713 is therefore
// lost, and 614 to 712 are kept beside the new 714.
TEST_F(LastCallers, TheHistoryKeepsEachCallerOnceTheNewestHundred) {
  struct Case {
    const char* name;
    std::string list;      // the list setting's line, or none
    std::string history;   // briskole.his before, or none
    std::string laston;    // LASTON.DAT
    std::string after;     // briskole.his after ("" : none)
    std::string notice;    // standard error
  } cases[] = {
      {"a new caller is added", "list=text/lastten\r\n", callerRecords(1, 2), callerRecords(3, 3), callerRecords(1, 3),
       ""},
      {"the first caller makes the history", "list=text/lastten\r\n", "", callerRecords(1, 1), callerRecords(1, 1), ""},
      {"the same record read again is one caller", "list=text/lastten\r\n", callerRecords(1, 2), callerRecords(2, 2),
       callerRecords(1, 2), ""},
      {"the 101st caller pushes out the first", "list=text/lastten\r\n", callerRecords(1, 100), callerRecords(101, 101),
       callerRecords(2, 101), ""},
      {"an empty last-callers file adds nothing", "list=text/lastten\r\n", callerRecords(1, 2), "", callerRecords(1, 2),
       ""},
      {"a damaged history keeps its whole records", "list=text/lastten\r\n", callerRecords(1, 3) + "0123456789",
       callerRecords(4, 4), callerRecords(1, 4),
       "briskole: briskole.his was damaged (10 bytes after its last whole record); kept its 3 whole records\n"},
      {"a damaged history says which of its records it kept", "list=text/lastten\r\n",
       callerRecords(1, 105) + "0123456789", callerRecords(106, 106), callerRecords(7, 106),
       "briskole: briskole.his was damaged (10 bytes after its last whole record); kept the newest 99 of its 105 "
       "whole records\n"},
      {"a damaged history is mended when no new caller came", "list=text/lastten\r\n",
       callerRecords(1, 3) + "0123456789", callerRecords(3, 3), callerRecords(1, 3),
       "briskole: briskole.his was damaged (10 bytes after its last whole record); kept its 3 whole records\n"},
      {"a full history of the new layout with bytes after it", "list=text/lastten\r\n",
       historyBytes(parseHistory(callerRecords(1, 100))) + "0123456789", callerRecords(101, 101), callerRecords(2, 101),
       "briskole: briskole.his was damaged (10 bytes after its last whole record); kept the newest 99 of its 100 "
       "whole records\n"},
      {"a history too long is read to its limit", "list=text/lastten\r\n", callerRecords(1, 713),
       callerRecords(714, 714), callerRecords(614, 712) + callerRecords(714, 714),
       "briskole: briskole.his was damaged (longer than 65536 bytes, read no further); kept the newest 99 of its "
       "712 whole records\n"},
      {"a board without a list gets no history", "", "", callerRecords(1, 1), "", ""},
      {"a history left by an earlier list stays as it is", "", callerRecords(1, 2), callerRecords(3, 3),
       callerRecords(1, 2), ""},
      {"a feed keeps a history too", "json=feed.json\r\n", callerRecords(1, 2), callerRecords(3, 3),
       callerRecords(1, 3), ""},
      {"no history yet: every record of LASTON.DAT", "list=text/lastten\r\n", "",
       callerRecords(3, 3) + callerRecords(2, 2) + callerRecords(1, 1), callerRecords(1, 3), ""},
      {"a history without a whole entry starts anew", "list=text/lastten\r\n", "part of one",
       callerRecords(2, 2) + callerRecords(1, 1), callerRecords(1, 2),
       "briskole: briskole.his was damaged (11 bytes after its last whole record); kept its 0 whole records\n"},
      {"at most 100 records of LASTON.DAT", "list=text/lastten\r\n", "",
       [] {
         // LASTON.DAT has its newest caller first, while a history is oldest first, so this counts
         // down from 150. The first 100 records read are 150 to 51, which the history then holds
         // as 51 to 150.
         std::string laston;
         for (int caller = 150; caller >= 1; --caller) laston += callerRecords(caller, caller);
         return laston;
       }(),
       callerRecords(51, 150), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("briskole.cfg", kFour + c.list);
    // The cases share one board, so what an earlier case left must go first: an old list file
    // would spoil the check for text/lastten.asc, and an old history would be read as this case's
    // own. An unlink of a file that is not there just fails, which does no harm.
    for (const char* file : {"briskole.his", "text/lastten.rip", "text/lastten.ans", "text/lastten.asc"}) {
      unlink(dir.file(file).c_str());
    }
    unlink(dir.file("feed.json").c_str());
    // An empty string stands for no history file at all, not for one of zero length. LASTON.DAT,
    // in contrast, is written even when empty, as one case needs it to be.
    if (!c.history.empty()) dir.write("briskole.his", c.history);
    dir.write("LASTON.DAT", c.laston);
    ProcessResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared whole, so a run that is expected to be quiet fails the case if it prints any
    // notice.
    EXPECT_EQ(r.err, c.notice);
    if (c.after.empty()) {
      EXPECT_FALSE(dir.exists("briskole.his"));
    } else {
      std::string after = dir.read("briskole.his");
      // A history in use is written in the new layout.
      if (!c.list.empty()) {
        // The histories given are mostly bare records without this mark, so finding it shows that
        // the run rewrote the file. With neither a list nor a feed set, the old file stays as it
        // was and the mark is not asked for.
        EXPECT_EQ(after.substr(0, kHistoryMagic.size()), kHistoryMagic);
      }
      // A plain comparison inside EXPECT_TRUE, so that a failure does not print up to 100 binary
      // records.
      EXPECT_TRUE(recordsOf(after) == c.after);
    }
    // rfind with position 0 asks whether the line starts with "list=". The case with json= keeps a
    // history too, but must make no list.
    EXPECT_EQ(dir.exists("text/lastten.asc"), c.list.rfind("list=", 0) == 0);
  }
}

TEST_F(LastCallers, HiddenCallersAreKeptButNotListed) {
  // The name to hide is in small letters and the record has THE SYSOP, so this also shows that
  // case does not matter in the match.
  dir.write("briskole.cfg", kFour + "list=text/lastten\r\nhide=the sysop\r\n");
  dir.write("briskole.his", kJohn + kSysop);
  dir.write("LASTON.DAT", kMary);
  ProcessResult r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(recordsOf(dir.read("briskole.his")) == kJohn + kSysop + kMary);
  for (const char* list : {"text/lastten.rip", "text/lastten.ans", "text/lastten.asc"}) {
    std::string shown = dir.read(list);
    EXPECT_NE(shown.find("JOHN Q PUBLIC"), std::string::npos) << list;
    EXPECT_NE(shown.find("MARY SMITH"), std::string::npos) << list;
    EXPECT_EQ(shown.find("SYSOP"), std::string::npos) << list;
    // Compares the places in the text where the names are found: the caller who came later must
    // stand nearer the top.
    EXPECT_LT(shown.find("MARY SMITH"), shown.find("JOHN Q PUBLIC")) << list << ": newest first";
  }
}

// A caller in the history whose speed can not be shown is left out of
// every list, drawn by the sysop or built in, and the others are listed.
TEST_F(LastCallers, ACallerWhoseSpeedCanNotBeShownIsLeftOutOfTheLists) {
  RecordFields bad{.number = 2, .name = "BAD SPEED", .speed = "9E99"};
  dir.makeDir("art");
  // The text @NAME@; is drawn once for each caller listed, so a drawn list is simply the names,
  // each with a semicolon after it.
  board.withFile("art/ten.mid.rip", "@NAME@;").withFile("art/ten.mid.ans", "@NAME@;").withFile("art/ten.mid.asc",
                                                                                                 "@NAME@;");
  const struct {
    const char* name;
    const char* art;  // the listart line, or none
  } cases[] = {
      {"built-in lists", ""},
      {"every form drawn", "listart=art/ten\r\n"},
      {"one form drawn", "listart=art/one\r\n"},
  };
  // Only the .ans form exists under art/one, so in the last case the other two forms are the
  // built-in ones, and callers must be left out alike in both kinds.
  board.withFile("art/one.mid.ans", "@NAME@;");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("briskole.cfg", kFour + "list=text/lastten\r\n" + c.art);
    // Written again for each case, because the run before has added MARY SMITH to it.
    dir.write("briskole.his", kJohn + recordBytes(bad));
    dir.write("LASTON.DAT", kMary);
    ProcessResult r = run();
    ASSERT_EQ(r.status, 0) << r.err;
    // One notice for the caller, although three lists leave him out. He is dropped from the lists
    // only: the history below still has his record.
    EXPECT_EQ(r.err, "briskole: briskole.his: caller 2 left out of the list: the speed \"9E99\" is too large\n");
    EXPECT_TRUE(recordsOf(dir.read("briskole.his")) == kJohn + recordBytes(bad) + kMary);
    for (const char* list : {"text/lastten.rip", "text/lastten.ans", "text/lastten.asc"}) {
      std::string shown = dir.read(list);
      EXPECT_NE(shown.find("MARY SMITH"), std::string::npos) << list;
      EXPECT_NE(shown.find("JOHN Q PUBLIC"), std::string::npos) << list;
      EXPECT_EQ(shown.find("BAD SPEED"), std::string::npos) << list;
    }
  }
  // Left by the last case, whose .ans list is the drawn one: the two good callers, newest first,
  // with no gap where the bad one would be.
  EXPECT_EQ(dir.read("text/lastten.ans"), "MARY SMITH;JOHN Q PUBLIC;");
}

TEST_F(LastCallers, ARunWithNothingNewWritesNoFile) {
  dir.write("briskole.cfg", kFour + "list=text/lastten\r\n");
  dir.write("LASTON.DAT", callerRecords(1, 1));
  ASSERT_EQ(run().status, 0);
  const char* files[] = {"briskole.his", "text/lastcall.asc", "text/lastten.rip", "text/lastten.ans",
                         "text/lastten.asc"};
  std::vector<struct stat> before;
  for (const char* file : files) before.push_back(stamp(file));
  // LASTON.DAT still has the caller the first run recorded, so this run has nothing to add.
  ASSERT_EQ(run().status, 0);
  for (std::size_t i = 0; i < std::size(files); ++i) {
    struct stat now = stamp(files[i]);
    // A new file put in the place of the old would show as another inode, a write into the old one
    // as another modification time, so both are compared.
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
      {"list=text/lastcall\r\n", "briskole: briskole.cfg: the list \"text/lastcall.rip\" is the bulletin "
                                  "\"text/lastcall.rip\" (edit the list= line; CONFIG keeps it)\n"},
      // Other spellings of the bulletins' names, on a board's first run too.
      {"list=./text//./lastcall\r\n", "briskole: briskole.cfg: the list \"./text//./lastcall.rip\" is the bulletin "
                                        "\"text/lastcall.rip\" (edit the list= line; CONFIG keeps it)\n"},
      {"list=text/../text/lastcall\r\n", "briskole: briskole.cfg: the list \"text/../text/lastcall.rip\" is the "
                                           "bulletin \"text/lastcall.rip\" (edit the list= line; CONFIG keeps it)\n"},
      {"list=" + dir.file("text/lastcall") + "\r\n",
       "briskole: briskole.cfg: the list \"" + dir.file("text/lastcall.rip") +
           "\" is the bulletin \"text/lastcall.rip\" (edit the list= line; CONFIG keeps it)\n"},
  };
  dir.write("LASTON.DAT", callerRecords(1, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.own);
    dir.write("briskole.cfg", kFour + c.own);
    ProcessResult r = run();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("Please run BRISKOLE CONFIG, you config file is corrupt/old\n" + c.cause, 0), 0u) << r.err;
    // The settings are refused before any output: no bulletin, list or history appears. That also
    // leaves the board clean for the next case.
    EXPECT_EQ(dir.listing(), "LASTON.DAT briskole.cfg text");
  }
}

TEST_F(LastCallers, AListWhoseFilesAreTheBulletinsIsRefusedAndTheBulletinsStay) {
  // The bulletins' own names, through a link to their directory.
  dir.write("briskole.cfg", kFour + std::string("list=other/lastcall\r\n"));
  dir.write("LASTON.DAT", callerRecords(1, 1));
  // A relative target is resolved from the link's own directory, so other leads to the board's
  // text directory. The two names differ as text, and only following the link shows that they are
  // one file.
  ASSERT_EQ(symlink("text", dir.file("other").c_str()), 0);
  dir.write("text/lastcall.rip", "old bulletin");
  ProcessResult r = run();
  std::string bulletin = dir.read("text/lastcall.rip");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "Please run BRISKOLE CONFIG, you config file is corrupt/old\n"
                   "briskole: briskole.cfg: the list \"other/lastcall.rip\" is the bulletin \"text/lastcall.rip\" "
                   "(edit the list= line; CONFIG keeps it)\n");
  // Found before anything is written: the old set stays whole.
  EXPECT_EQ(bulletin, "old bulletin");
  // The other bulletin forms were not made either, so the run stopped before the first of them.
  EXPECT_EQ(dir.listing("text"), "lastcall.rip");
}

TEST_F(LastCallers, ConfigurationKeepsTheLinesAfterTheFour) {
  // The list line ends in a bare line feed on purpose: the lines after the four must come back
  // byte for byte, not with their endings made alike.
  const std::string own = "# the list of the last callers\r\nlist=text/lastten\nhide=The Sysop\r\n";
  dir.write("BRISKOLE.CFG", "Old BBS\r\nLASTON.DAT\r\nold/last\r\ny\r\n" + own);
  dir.write("LASTON.DAT", "");
  // The input answers the four questions in order. The second answer is a directory, and the file
  // expected below has /LASTON.DAT added to it.
  ProcessResult r = runBriskole({"CONFIG"}, ProcessOptions{.dir = dir.path(),
                                                           .input = "New BBS\n" + dir.path() + "\ntext/lastcall\nn\n"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("BRISKOLE.CFG"),
            "New BBS\r\n" + dir.path() + "/LASTON.DAT\r\ntext/lastcall\r\nn\r\n" + own);
}

}  // namespace
}  // namespace briskole
