// The InterBBS list and the board directory of a fixed network against
// bytes kept in tests/golden/interbbs and tests/golden/boards. With
// BRISKOLE_WRITE_GOLDEN=1 in the environment the kept files are written
// anew instead (then look at them before committing).

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/calendar.h"
#include "bulletin/ilc_list.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "config/settings.h"
#include "support/golden.h"
#include "support/jam_area.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Posts as boards of a network send them, oldest first: both date orders,
// both time styles, a repeat, one from the future, one unreadable, and texts
// that try the terminal, the BBS's codes and RIPscrip's | \ !.
std::vector<IlcRecord> network() {
  std::vector<IlcFields> posts = {
      {"Ann Archer", "Harbour Light BBS", "12/20/26", "08:15a", "Kiel, Germany", "Linux", "21:1/100"},
      {"Bert Byte", "The Quiet Modem", "21/12/26", "23:59", "Oslo, Norway", "Windows", "21:1/101"},
      {"Cy Cipher", "Harbour Light BBS", "12/22/26", "12:05a", "Kiel, Germany", "Linux", "21:1/100"},
      {"Dee \x1b[5mBlink", "|1K|*Pipes!\\", "22/12/26", "12:00p", "%CL%PA\x0c", "Amiga", "21:2/5"},
      {"Bert Byte", "The Quiet Modem", "12/21/26", "11:59p", "Oslo, Norway", "Windows", "21:1/101"},
      {"Eve Early", "Far Future BBS", "12/31/26", "09:00a", "Nowhere", "Linux", "21:3/1"},
      {"Fay Fault", "Broken Clock", "13/13/26", "25:61", "Anywhere", "DOS", "21:3/2"},
      {"Gus Gopher With A Very Long Name", "A Board Whose Name Is Longer Than Its Column", "12/23/26", "07:30p",
       "Saint-Jean-de-Luz, France", "OS/2", "21:4/1.2"},
      {"Hal \x8e\x99\x9a", "Caf\x82 BBS", "12/24/26", "9:41p", "M\x81nchen", "Linux", "21:1/100"},
  };
  std::vector<IlcRecord> records;
  for (IlcFields& fields : posts) records.push_back({std::move(fields)});
  return records;
}

TEST(GoldenIlcLists, SameBytesOnEveryMachine) {
  bool write = std::getenv("BRISKOLE_WRITE_GOLDEN") != nullptr;
  Settings settings{"Harbour Light BBS", "", "", "Y"};
  IlcCounts counts;
  std::vector<IlcEntry> entries = ilcEntries(network(), IlcClock{*ilcMinutes("12/24/26", "10:00p")}, counts);
  ASSERT_EQ(entries.size(), 6u);
  for (auto [extension, got] : {std::pair{".rip", ripIlcList(settings, entries)},
                                {".ans", ansiIlcList(settings, entries)},
                                {".asc", asciiIlcList(settings, entries)}}) {
    std::string kept = std::string("tests/golden/interbbs/ilclist") + extension;
    if (write) {
      writeSourceFile(kept, got);
      continue;
    }
    std::string want = readSourceFile(kept);
    EXPECT_TRUE(got == want) << kept << ": " << firstDifference(got, want);
  }
}

// The boards' posts in the area, oldest first, each written by its
// poster's clock a minute after the call: the same board under its name in
// another case, a board that changed its system, one of the same address
// under another name, texts that try the terminal, the BBS's codes and
// RIPscrip's | \\ !, a name longer than its column, both date orders, and
// a record that is none.
void postNetwork(const std::string& area) {
  struct Post {
    IlcFields fields;
    int written[5];  // year, month, day, hour, minute of the poster's clock
  } posts[] = {
      {{"Joe Jester", "@HANGUP@ Board`", "12/18/26", "06:00p", "Nowhere", "%CL|04", "21:9/9"}, {2026, 12, 18, 18, 1}},
      {{"Ivy Ink", "harbour light bbs", "12/19/26", "10:00a", "Kiel", "Linux", "21:1/100"}, {2026, 12, 19, 10, 1}},
      {{"Ann Archer", "Harbour Light BBS", "12/20/26", "08:15a", "Kiel", "Linux", "21:1/100"}, {2026, 12, 20, 8, 16}},
      {{"Bert Byte", "The Quiet Modem", "21/12/26", "23:59", "Oslo", "Windows", "21:1/101"}, {2026, 12, 22, 0, 0}},
      {{"Cy Cipher", "Harbour Light BBS", "12/22/26", "12:05a", "Kiel", "Linux/ARM", "21:1/100"}, {2026, 12, 22, 0, 6}},
      {{"Dee Dot", "|1K|*Pipes!\\", "02/12/26", "12:00p", "Rome", "Amiga", "21:2/5"}, {2026, 12, 2, 12, 1}},
      {{"Fay Fault", "Broken Clock", "13/13/26", "25:61", "Anywhere", "DOS", "21:3/2"}, {2026, 12, 23, 0, 0}},
      {{"Gus Gopher", "A Board Whose Name Is Longer Than Its Column", "12/23/26", "07:30p", "Luz", "OS/2", "21:4/1.2"},
       {2026, 12, 23, 19, 31}},
      {{"Hal \x8e", "Caf\x82 BBS", "12/24/26", "9:41p", "M\x81nchen", "Linux", "21:1/100"}, {2026, 12, 24, 21, 42}},
      {{"Bob Byte", "The Quiet Modem", "12/24/26", "10:00p", "Oslo", "Windows", "21:1/101"}, {2026, 12, 24, 22, 1}},
  };
  makeJamArea(area);
  for (const Post& post : posts) {
    JamPost message = ilcJamPost(ilcBody(post.fields));
    message.originAddress = post.fields.address;
    const int* w = post.written;
    message.dateWritten = static_cast<std::uint32_t>(
        (daysFromCivil(w[0], static_cast<unsigned>(w[1]), static_cast<unsigned>(w[2])) * 24 + w[3]) * 3600 + w[4] * 60);
    appendJamMessage(area, message, 1);
  }
}

// What a run of the board writes, built in and from the sysop's templates.
TEST(GoldenBoardDirectory, SameBytesOnEveryMachine) {
  bool write = std::getenv("BRISKOLE_WRITE_GOLDEN") != nullptr;
  const std::string settings = readSourceFile("tests/golden/boards/BRISKOLE.CFG");
  const struct {
    const char* name;
    std::string settings;
    const char* kept;  // the base name of the files kept
  } boards[] = {
      {"built in", settings, "boards"},
      {"the sysop's templates", settings + "ilcboardsart=art/boards\r\n", "art-boards"},
  };
  for (const auto& board : boards) {
    SCOPED_TRACE(board.name);
    TempDir dir;
    dir.makeDir("text");
    dir.makeDir("msgbase");
    dir.makeDir("art");
    dir.write("briskole.cfg", board.settings);
    dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
    for (const char* part : {"top", "mid", "bot"}) {
      for (const char* form : {"rip", "ans", "asc"}) {
        std::string name = std::string("boards.") + part + "." + form;
        dir.write("art/" + name, readSourceFile("tests/golden/boards/art/" + name));
      }
    }
    postNetwork(dir.file("msgbase/fsx"));
    ProcessResult r = runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(matchesOutput(r.err, programLines("briskole: msgbase/fsx: skipped 1 InterBBS message: unreadable\n")))
        << r.err;
    for (const char* extension : {".rip", ".ans", ".asc"}) {
      std::string got = dir.read(std::string("text/boards") + extension);
      std::string kept = std::string("tests/golden/boards/") + board.kept + extension;
      if (write) {
        writeSourceFile(kept, got);
        continue;
      }
      std::string want = readSourceFile(kept);
      EXPECT_TRUE(got == want) << kept << ": " << firstDifference(got, want);
    }
  }
}

}  // namespace
}  // namespace briskole
