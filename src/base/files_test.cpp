#include "base/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/failure.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::TempDir;

TEST(ReplaceFile, WritesNewAndReplacesOld) {
  TempDir dir;
  const std::string bytes = "new\x1a\f\x1b";
  replaceFile(dir.file("b.asc"), bytes);
  EXPECT_EQ(dir.read("b.asc"), bytes);
  dir.write("c.asc", "an old and longer bulletin");
#ifndef _WIN32
  // Mode bits are POSIX's; Windows keeps the read-only attribute (files_win32_test.cpp).
  chmod(dir.file("c.asc").c_str(), 0640);
#endif
  replaceFile(dir.file("c.asc"), bytes);
  EXPECT_EQ(dir.read("c.asc"), bytes);
#ifndef _WIN32
  struct stat info {};
  stat(dir.file("c.asc").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
  EXPECT_EQ(dir.listing(), "b.asc c.asc");
}

// Symbolic links are POSIX's here: on Windows making one needs a privilege.
#ifndef _WIN32

TEST(ReplaceFile, ASymbolicLinkIsFollowed) {
  TempDir dir;
  dir.makeDir("real");
  dir.write("real/last.ans", "old");
  ASSERT_EQ(symlink("real/last.ans", dir.file("link.ans").c_str()), 0);
  replaceFile(dir.file("link.ans"), "new");
  EXPECT_EQ(dir.read("real/last.ans"), "new");
  char target[64] = {};
  ASSERT_GT(readlink(dir.file("link.ans").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "real/last.ans");
}
#endif

TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.makeDir("out.asc");
  EXPECT_THROW(replaceFile(dir.file("out.asc"), "new"), Failure);  // a directory
  EXPECT_THROW(replaceFile(dir.file("missing/out.asc"), "new"), Failure);
  EXPECT_EQ(dir.listing(), "out.asc");
}

}  // namespace
}  // namespace briskole
