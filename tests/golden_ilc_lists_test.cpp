// The InterBBS list of a fixed network against bytes kept in
// tests/golden/interbbs. With BRISKOLE_WRITE_GOLDEN=1 in the environment
// the kept files are written anew instead (then look at them before
// committing).

#include <gtest/gtest.h>

#include <cstdlib>

#include "bulletin/ilc_list.h"
#include "caller/interbbs.h"
#include "config/settings.h"
#include "support/golden.h"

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

}  // namespace
}  // namespace briskole
