/*
 * Runs judgeReparsePoint over a table of attributes, tags and owners and compares the verdicts. No
 * file system is involved, so the Windows rule can be checked on other systems too.
 */
#include "base/reparse_rule.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kNormal = 0x80;
// The surrogate bit 0x20000000 is clear here: the top digit 9 is binary 1001, while the A of the
// symlink tag, 1010, has it set.
constexpr std::uint32_t kCloudFileTag = 0x9000001A;  // no name surrogate
constexpr std::uint32_t kDedupTag = 0x80000013;      // no name surrogate

TEST(ReparseRule, FollowsOnlyTheLinksOfTrustedOwners) {
  struct Row {
    const char* what;
    std::uint32_t attributes;
    std::uint32_t tag;
    NameOwner owner;
    ReparseVerdict verdict;
  };
  // 0x10 | 0x400 = 0x410: a directory that is also a reparse point.
  const std::uint32_t link = kDirectory | kReparsePointAttribute;
  // The owner counts only once a name is taken for a link: a stranger's cloud file is notLink, but
  // a stranger's tag 0 is refused like a symlink. Without the attribute the tag is not looked at,
  // which the second row shows.
  const Row rows[] = {
      {"plain directory of a stranger", kDirectory, 0, NameOwner::other, ReparseVerdict::notLink},
      {"tag without the attribute", kNormal, kReparseTagSymlink, NameOwner::other, ReparseVerdict::notLink},
      {"symlink of the runner", link, kReparseTagSymlink, NameOwner::runner, ReparseVerdict::follow},
      {"symlink of SYSTEM", link, kReparseTagSymlink, NameOwner::system, ReparseVerdict::follow},
      {"symlink of Administrators", link, kReparseTagSymlink, NameOwner::administrators, ReparseVerdict::follow},
      {"symlink of a stranger", link, kReparseTagSymlink, NameOwner::other, ReparseVerdict::refuse},
      {"junction of a stranger", link, kReparseTagJunction, NameOwner::other, ReparseVerdict::refuse},
      {"junction of the runner", link, kReparseTagJunction, NameOwner::runner, ReparseVerdict::follow},
      {"file symlink of a stranger", kNormal | kReparsePointAttribute, kReparseTagSymlink, NameOwner::other,
       ReparseVerdict::refuse},
      {"untold tag of a stranger", link, 0, NameOwner::other, ReparseVerdict::refuse},
      {"untold tag of the runner", link, 0, NameOwner::runner, ReparseVerdict::follow},
      {"cloud file of a stranger", kNormal | kReparsePointAttribute, kCloudFileTag, NameOwner::other,
       ReparseVerdict::notLink},
      {"deduplicated file of a stranger", kNormal | kReparsePointAttribute, kDedupTag, NameOwner::other,
       ReparseVerdict::notLink},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(judgeReparsePoint(row.attributes, row.tag, row.owner), row.verdict);
  }
}

}  // namespace
}  // namespace briskole
