#include "base/owner_rules.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

constexpr std::uint32_t kRunner = 0;  // root, who runs the board's service
constexpr std::uint32_t kBbs = 1001;  // the board's account
constexpr std::uint32_t kOther = 1002;
constexpr std::uint32_t kBoardGroup = 2001;
constexpr std::uint32_t kOtherGroup = 2002;

// Whom a second name of a file gives nothing: a writer of the directory
// who could have reached the file anyway.
TEST(OwnerRules, AHardLinkIsTrustedWhenEveryoneWhoMayWriteTheDirectoryCouldHaveMadeIt) {
  struct Row {
    const char* what;
    Ownership dir;
    Ownership file;
    bool trusted;
  };
  const Row rows[] = {
      {"one link", {kBbs, kBoardGroup, 0755}, {0, 0, 0600, 1}, true},
      {"root's file in the board's directory", {kBbs, kBoardGroup, 0755}, {0, 0, 0600, 2}, false},
      {"the board's own file there", {kBbs, kBoardGroup, 0755}, {kBbs, kBoardGroup, 0600, 2}, true},
      {"a file anyone may read and write", {kBbs, kBoardGroup, 0755}, {0, 0, 0666, 2}, true},
      {"root's directory", {0, 0, 0755}, {kOther, kOtherGroup, 0600, 2}, true},
      {"the group may write, the file is the group's", {0, kBoardGroup, 0775}, {kOther, kBoardGroup, 0660, 2}, true},
      {"the group may write, and only read the file", {0, kBoardGroup, 0775}, {kOther, kBoardGroup, 0640, 2}, false},
      {"the group may write, the file another group's", {0, kBoardGroup, 0775}, {kOther, kOtherGroup, 0660, 2},
       false},
      {"anyone may write, the file is the board's", {kBbs, kBoardGroup, 01777}, {kBbs, kBoardGroup, 0644, 2}, false},
      {"anyone may write, and read and write the file", {kBbs, kBoardGroup, 01777}, {kOther, kOtherGroup, 0666, 2},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(hardLinkTrusted(row.dir, row.file, kRunner), row.trusted);
  }
  // The runner's own directory is its own business.
  EXPECT_TRUE(hardLinkTrusted({kBbs, kBoardGroup, 0700}, {0, 0, 0600, 2}, kBbs));
}

}  // namespace
}  // namespace briskole
