#include "app/config_mode.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(CompleteLastonPath, Table) {
  struct Case {
    std::string typed;
    std::string completed;
  } cases[] = {
      {"/home/bbs/", "/home/bbs/LASTON.DAT"},
      {"/home/bbs", "/home/bbs/LASTON.DAT"},
      {"", "/LASTON.DAT"},
      {"/home/bbs/callers.dat", "/home/bbs/callers.dat"},
      {"/home/bbs/LASTON.DAT", "/home/bbs/LASTON.DAT"},
      {"/home/bbs/laston.Dat", "/home/bbs/laston.Dat"},
      {"data", "data/LASTON.DAT"},  // ends in "ata", not "dat"
      {"dat", "dat"},
      {"at", "at/LASTON.DAT"},
      {"/Home/Bbs", "/Home/Bbs/LASTON.DAT"},  // no upper-casing
      {"/home/bbs.dat/", "/home/bbs.dat/LASTON.DAT"},
  };
  for (const auto& c : cases) EXPECT_EQ(completeLastonPath(c.typed, kPosixPaths), c.completed) << c.typed;
}

// DOS paths: "\" and "/" both end a directory, and a completed path is
// upper-cased; a full name stays as typed.
TEST(CompleteLastonPath, DosPaths) {
  struct Case {
    std::string typed;
    std::string completed;
  } cases[] = {
      {"c:\\bbs\\", "C:\\BBS\\LASTON.DAT"},
      {"c:\\bbs", "C:\\BBS\\LASTON.DAT"},
      {"c:/bbs/", "C:/BBS/LASTON.DAT"},
      {"c:", "C:\\LASTON.DAT"},
      {"", "\\LASTON.DAT"},
      {"c:\\bbs\\laston.dat", "c:\\bbs\\laston.dat"},
      {"c:\\bbs\\callers.Dat", "c:\\bbs\\callers.Dat"},
      {"c:\\b\x84s", "C:\\B\x84S\\LASTON.DAT"},  // only a-z change
  };
  for (const auto& c : cases) EXPECT_EQ(completeLastonPath(c.typed, kDosPaths), c.completed) << c.typed;
}

}  // namespace
}  // namespace briskole
