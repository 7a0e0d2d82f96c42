/*
 * Checks how files are replaced, planned, dropped, locked, looked up and read, by acting on real
 * files in a temporary directory and then comparing contents, listings, inodes, modes and owners.
 * Cases that depend on who runs the program, or that might wait or die, go through inChild, which
 * forks, takes on an account and hands back the cause of a Failure as text, so expected outcomes
 * are whole messages. Tests that need other accounts or mounts are skipped unless run as root. A
 * DirectoryReader shared between calls carries the directories already walked, and several tests
 * swap a directory under it to see which one is used.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/failure.h"
#include "base/files_system.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>

#include "base/files_win32.h"
// windows.h's name for ReplaceFileA would rename the tests below.
#undef ReplaceFile
#else
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#endif

namespace briskole {
namespace {

using testing::InDirectory;
using testing::TempDir;
using namespace std::chrono_literals;

// Which file a name leads to, and when it was written: a file replaced, or
// written again where it stands, is another.
struct Identity {
  // The inode number on POSIX and the 64-bit file index on Windows. No device or volume is
  // recorded, so two identities can be compared only when both come from one file system.
  unsigned long long file = 0;
  // Nanoseconds since the epoch on POSIX, FILETIME ticks on Windows. The units differ, but the
  // value is only compared for equality with another from the same build.
  unsigned long long written = 0;
  bool operator==(const Identity&) const = default;
};

#ifdef _WIN32
Identity identityOf(const std::string& path) {
  // Access 0 asks for the attributes alone, and sharing everything lets the open succeed beside
  // other handles that share in turn.
  HANDLE handle = CreateFileW(widePath(path, "test").c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // A high half of 1 and a low half of 5 give 4294967301.
  return {(static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
              info.ftLastWriteTime.dwLowDateTime};
}
#else
Identity identityOf(const std::string& path) {
  struct stat info {};
  // lstat tells of the name itself: for a symbolic link it gives the link's inode and time, not
  // those of its target.
  lstat(path.c_str(), &info);
  // Seconds and nanoseconds are joined in one number: 2 s and 5 ns become 2000000005. Whole
  // seconds alone would miss a rewrite within the same second.
  return {static_cast<unsigned long long>(info.st_ino),
          static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
              static_cast<unsigned long long>(info.st_mtim.tv_nsec)};
}
#endif

// Sets the file's time of writing an hour back, so that a rewrite shows.
void backdate(const std::string& path) {
  // The new time is reckoned from the file's present one, so an Identity must be taken after this
  // call; one taken before would differ without a rewrite.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - 1h);
}

TEST(ReplaceFile, WritesNewAndReplacesOld) {
  TempDir dir;
  // Control bytes that must come through unchanged. 0x1a is the one that Windows text mode takes
  // for the end of a file, so a write or read in text mode could show here.
  const std::string bytes = "new\x1a\f\x1b";
  EXPECT_TRUE(replaceFile(dir.file("b.asc"), bytes));
  EXPECT_EQ(dir.read("b.asc"), bytes);
  // The old content is longer than the new, so a rewrite in place without truncation would leave a
  // tail and fail the comparison below.
  dir.write("c.asc", "an old and longer bulletin");
  EXPECT_TRUE(replaceFile(dir.file("c.asc"), bytes));
  EXPECT_EQ(dir.read("c.asc"), bytes);
  EXPECT_EQ(dir.listing(), "b.asc c.asc");
}

// Two ways to fail: the name is taken by a directory, or its parent directory does not exist. The
// listing afterwards must hold the directory alone, which shows that a temporary file made on the
// way was removed again.
TEST(ReplaceFile, FailuresLeaveTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.makeDir("out.asc");
  EXPECT_THROW(replaceFile(dir.file("out.asc"), "new"), Failure);  // a directory
  EXPECT_THROW(replaceFile(dir.file("missing/out.asc"), "new"), Failure);
  EXPECT_EQ(dir.listing(), "out.asc");
}

// replaceFile returns whether it wrote, and the return value is checked against the file's
// Identity, so a needless rewrite shows even though the bytes are equal. The old contents differ
// from the new by a single letter, by one byte of length either way, or by being empty.
TEST(ReplaceFile, TheSameBytesLeaveTheFileAsItWas) {
  TempDir dir;
  const std::string bytes = "the bulletin";
  struct Case {
    const char* name;
    std::string old;
    bool written;
  } cases[] = {
      {"the same bytes", bytes, false},
      {"the same size", "the bulletiN", true},
      {"one byte more", bytes + "!", true},
      {"one byte less", bytes.substr(1), true},
      {"empty", "", true},
  };
  for (const auto& c : cases) {
    dir.write("last.asc", c.old);
    // Backdating comes before the Identity is taken. A rewrite then gets a time about an hour
    // later, and shows even if the file system hands out the same inode number again or keeps
    // coarse times.
    backdate(dir.file("last.asc"));
    Identity before = identityOf(dir.file("last.asc"));
    EXPECT_EQ(replaceFile(dir.file("last.asc"), bytes), c.written) << c.name;
    EXPECT_EQ(dir.read("last.asc"), bytes) << c.name;
    EXPECT_EQ(identityOf(dir.file("last.asc")) != before, c.written) << c.name;
    EXPECT_EQ(dir.listing(), "last.asc") << c.name;
  }
}

// A plan looks at its files when it is built and writes them at commit. Indexes in look() and in
// the vector that commit() returns follow the order of the list given: changed, unchanged, not
// there yet, hence true, false, true.
TEST(ReplacementPlan, NothingIsWrittenUntilTheCommit) {
  TempDir dir;
  dir.write("old.asc", "old");
  dir.write("same.asc", "same");
  const std::string fresh = "new", same = "same";
  const std::vector<FileBytes> files = {{dir.file("old.asc"), fresh}, {dir.file("same.asc"), same},
                                        {dir.file("new.asc"), fresh}};
  DirectoryReader directories;
  {
    // The inner scope ends this plan without a commit, so the checks after it also cover what its
    // destructor does.
    ReplacementPlan plan(files, directories);
    EXPECT_EQ(plan.look(0).found, ReplacementLook::Found::file);
    EXPECT_TRUE(plan.look(0).changes);
    EXPECT_FALSE(plan.look(1).changes);
    EXPECT_EQ(plan.look(2).found, ReplacementLook::Found::nothing);
    EXPECT_EQ(dir.listing(), "old.asc same.asc");
  }
  // A plan that is not committed leaves every file as it was.
  EXPECT_EQ(dir.listing(), "old.asc same.asc");
  EXPECT_EQ(dir.read("old.asc"), "old");
  EXPECT_EQ(ReplacementPlan(files, directories).commit(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(dir.read("old.asc"), "new");
  EXPECT_EQ(dir.read("new.asc"), "new");
  directories.close();
}

TEST(ReplacementPlan, TwoNamesOfOneFileAreOneWhateverTheirSpelling) {
  TempDir dir;
  dir.makeDir("text");
  dir.makeDir("other");
  // The rows mix relative names with absolute ones under the temporary directory, so they can only
  // match while that directory is the current one. The symlink call further down relies on it too.
  InDirectory in(dir.path());
  struct Case {
    const char* row;
    std::string a, b;
    bool same;
  } cases[] = {
      {"one spelling", "text/x.asc", "text/x.asc", true},
      {"through ..", "text/x.asc", "other/../text/x.asc", true},
      {"absolute", dir.file("text/x.asc"), "text/x.asc", true},
      {"./ and //", "text/x.asc", "./text//x.asc", true},
      {"another name", "text/x.asc", "text/y.asc", false},
      {"another directory", "text/x.asc", "other/x.asc", false},
#ifdef _WIN32
      {"a-z case", "text/x.asc", "TEXT/X.asc", true},
#else
      {"a-z case", "text/x.asc", "text/X.asc", false},
      {"the runner's link to the directory", "text/x.asc", "link/x.asc", true},
#endif
  };
#ifndef _WIN32
  ASSERT_EQ(symlink("text", "link"), 0);
#endif
  const std::string bytes = "new";
  // Each row gets a reader and a plan of its own, so no directory walked for one row can influence
  // the next. As neither file exists, sameness has to come from the directory and the name, not
  // from comparing two existing files.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Neither is there yet: a board's first run.
    DirectoryReader directories;
    ReplacementPlan plan({{c.a, bytes}, {c.b, bytes}}, directories);
    // sameFile compares two files of the plan by index; isFile compares one of them with a path
    // from outside. Both must give the same answer for a pair of spellings.
    EXPECT_EQ(plan.sameFile(0, 1), c.same);
    EXPECT_EQ(plan.isFile(0, c.b), c.same);
    directories.close();
  }
  EXPECT_EQ(dir.listing("text"), "");
}

// A drop onto a name in use returns false instead of throwing, and the packet that came first
// keeps its bytes: "one" is still read after "two" was refused.
TEST(DropNewFile, EachDropIsANewFileThatAppearsWhole) {
  TempDir dir;
  dir.makeDir("inbound");
  EXPECT_TRUE(dropNewFile(dir.file("inbound"), "00000001.pkt", "one"));
  EXPECT_FALSE(dropNewFile(dir.file("inbound"), "00000001.pkt", "two"));
  EXPECT_TRUE(dropNewFile(dir.file("inbound"), "00000002.pkt", "two"));
  EXPECT_EQ(dir.read("inbound/00000001.pkt"), "one");
  EXPECT_EQ(dir.read("inbound/00000002.pkt"), "two");
  // No temporary file stays beside them, not even of the drop that found
  // its name taken.
  EXPECT_EQ(dir.listing("inbound"), "00000001.pkt 00000002.pkt");
}

TEST(DropNewFile, ANameThatIsTakenIsNeverTakenOver) {
  TempDir dir;
  dir.write("00000001.pkt", "another's packet");
  // The steps of a drop are called one by one here, to put the collision exactly at the move. The
  // order is create the temporary, write it, then move it to its final name; the temporary's name
  // is fixed so that the listing can be foretold.
  SystemReplace drop(dir.path(), "briskole.pkt", SystemReplace::NewFile{});
  std::string temporary = ".briskole.pkt.0123456789abcdef.tmp";
  ASSERT_TRUE(drop.createTemporary(temporary, false));
  drop.writeTemporary("ours", false);
  EXPECT_FALSE(drop.moveToNewName("00000001.pkt", false));
  EXPECT_EQ(dir.read("00000001.pkt"), "another's packet");
  // The refused move left the temporary in place, so the same bytes can go to the next name
  // without being written again. After this move only the two packets are listed.
  EXPECT_TRUE(drop.moveToNewName("00000002.pkt", false));
  EXPECT_EQ(dir.read("00000002.pkt"), "ours");
  EXPECT_EQ(dir.listing(), "00000001.pkt 00000002.pkt");

  // Taken at the last try: a failure, and the temporary file goes.
  SystemReplace last(dir.path(), "briskole.pkt", SystemReplace::NewFile{});
  temporary = ".briskole.pkt.0123456789abcdef.tmp";
  ASSERT_TRUE(last.createTemporary(temporary, false));
  last.writeTemporary("ours again", false);
  // With true as the second argument a taken name is no longer answered with false but thrown as a
  // Failure. The caller gets no further try, so the temporary must be gone by then, as the listing
  // shows.
  EXPECT_THROW(last.moveToNewName("00000001.pkt", true), Failure);
  EXPECT_EQ(dir.read("00000001.pkt"), "another's packet");
  EXPECT_EQ(dir.listing(), "00000001.pkt 00000002.pkt");
}

// Both the drop and requireDroppable must fail for the same directories, with the same file and
// reason, so that a check made ahead foretells the drop. The file named is the directory as the
// caller gave it, even when the missing part lies further up.
TEST(DropNewFile, AFailureNamesTheDirectoryAndLeavesNothing) {
  TempDir dir;
  dir.write("file", "not a directory");
  struct Case {
    const char* name;
    std::string directory;
    const char* reason;  // POSIX's
  } cases[] = {
      {"no such directory", dir.file("missing"), "No such file or directory"},
      {"a directory on the way missing", dir.file("missing/inbound"), "No such file or directory"},
      {"a file in its place", dir.file("file"), "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A plan's judgement of the directory fails as the drop does.
    for (const std::function<void()>& drop : std::initializer_list<std::function<void()>>{
             [&] { dropNewFile(c.directory, "00000001.pkt", "packet"); }, [&] { requireDroppable(c.directory); }}) {
      try {
        drop();
        // Reached only if the call returned without throwing, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "dropped";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.file(), c.directory);
#ifndef _WIN32
        EXPECT_EQ(failure.reason(), c.reason);
#endif
      }
    }
    EXPECT_EQ(dir.listing(), "file");
  }
  dir.makeDir("inbound");
  // On a usable directory the check returns quietly, and the empty listing shows that it leaves no
  // trial file behind.
  requireDroppable(dir.file("inbound"));
  EXPECT_EQ(dir.listing("inbound"), "");
}

// Paths of these lengths pass MAX_PATH on Windows.
#ifndef _WIN32
TEST(ReplaceFile, NamesUpToTheLongestTheSystemTakesAreReplaced) {
  // A temporary name adds 22 bytes to the file's: two dots, 16 hex digits and ".tmp". A name of
  // 233 bytes thus gives exactly 255, the usual limit for one name on Linux, while 234 would give
  // 256. The lengths lie on both sides of that edge, and at the limit itself.
  for (std::size_t length : {232u, 233u, 234u, 255u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name(length, 'b');
    EXPECT_TRUE(replaceFile(dir.file(name), "one"));
    // The second call replaces an existing file, so the long name is tried both as a new file and
    // as one to be compared and replaced.
    EXPECT_TRUE(replaceFile(dir.file(name), "two"));
    EXPECT_EQ(dir.read(name), "two");
    EXPECT_EQ(dir.listing(), name);
  }
}

TEST(RemoveLeftTemporaries, RemovesOnlyTheTemporaryNamesOfTheFilesGiven) {
  TempDir dir;
  const std::string longName(250, 'b');
  const char* left[] = {".last.rip.0123456789abcdef.tmp", ".last.asc.fedcba9876543210.tmp"};
  // Each of these misses the pattern in one point: upper-case digits, 15 digits instead of 16, a
  // file not in the list, no leading dot, and a character after ".tmp". Loosening the match would
  // delete one of them and change the listing.
  const char* others[] = {".last.rip.0123456789ABCDEF.tmp", ".last.rip.0123456789abcde.tmp", ".other.0123456789abcdef.tmp",
                          "last.rip.0123456789abcdef.tmp",  ".last.rip.0123456789abcdef.tmpx"};
  for (const char* name : left) dir.write(name, "");
  for (const char* name : others) dir.write(name, "");
  // For a name too long for the whole pattern, as much of it as fits.
  const std::string longLeft = "." + longName.substr(0, 233) + ".0123456789abcdef.tmp";
  dir.write(longLeft, "");
  removeLeftTemporaries({dir.file("last.rip"), dir.file("last.asc"), dir.file(longName)});
  EXPECT_EQ(dir.listing(), ".last.rip.0123456789ABCDEF.tmp .last.rip.0123456789abcde.tmp .last.rip.0123456789abcdef.tmpx "
                           ".other.0123456789abcdef.tmp last.rip.0123456789abcdef.tmp");
}

// Writing the set and cleaning up share one reader, so the cleanup acts on the directory that was
// written to, even after it was renamed. The leftover vanishes from "old", while the one in the
// new "text" stays, although the path given now leads there.
TEST(RemoveLeftTemporaries, LooksInTheDirectoryAsTheSetFoundIt) {
  TempDir dir;
  const std::string left = ".last.rip.0123456789abcdef.tmp";
  dir.makeDir("text");
  dir.write("text/" + left, "");
  DirectoryReader directories;
  replaceFiles({{dir.file("text/last.rip"), "new"}}, directories);
  // Moved away after the set was written, another directory in its place.
  std::filesystem::rename(dir.file("text"), dir.file("old"));
  dir.makeDir("text");
  dir.write("text/" + left, "");
  removeLeftTemporaries({dir.file("text/last.rip")}, directories);
  directories.close();
  EXPECT_EQ(dir.listing("old"), "last.rip");
  EXPECT_EQ(dir.listing("text"), left);
}

TEST(RemoveLeftTemporaries, ALinkAtTheNameIsFollowedAsAReplacementFollowsIt) {
  TempDir dir;
  const std::string left = ".last.rip.0123456789abcdef.tmp";
  dir.makeDir("text");
  dir.makeDir("art");
  dir.write("text/" + left, "");
  dir.write("art/" + left, "");
  // The link's target is relative to the directory that holds the link, so it leads from "text" to
  // "art". A replacement would put its temporary beside the target, hence the leftover in "art"
  // goes and the one beside the link stays.
  ASSERT_EQ(symlink("../art/last.rip", dir.file("text/last.rip").c_str()), 0);
  DirectoryReader directories;
  removeLeftTemporaries({dir.file("text/last.rip")}, directories);
  directories.close();
  EXPECT_EQ(dir.listing("art"), "");
  EXPECT_EQ(dir.listing("text"), left + " last.rip");
}
#endif

TEST(FileLock, RunsTakeTurnsAndOthersStillRead) {
  TempDir dir;
  dir.write("briskole.cfg", "My BBS\r\n");
  // Three separate opens of one file in one process: the lock has to hold between handles, not
  // merely between processes.
  FileHandle first, second, reader;
  ASSERT_EQ(openForReading(dir.file("briskole.cfg"), first), LookupResult::opened);
  ASSERT_EQ(openForReading(dir.file("briskole.cfg"), second), LookupResult::opened);
  EXPECT_TRUE(first.lockExclusive(0ms));
  auto start = std::chrono::steady_clock::now();
  // The wait must last the full 100 ms before it gives up, and the bound of one second catches a
  // wait that overruns its limit. The handle stays usable: it takes the lock further down.
  EXPECT_FALSE(second.lockExclusive(100ms));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 1s);
  // The lock is no lock on the bytes: another program still reads them.
  ASSERT_EQ(openForReading(dir.file("briskole.cfg"), reader), LookupResult::opened);
  char buffer[16];
  EXPECT_EQ(std::string(buffer, reader.readUpTo(buffer, sizeof buffer)), "My BBS\r\n");

  // A holder that lets go after 100 ms: the waiting run goes on then.
  std::thread letGo([&] {
    std::this_thread::sleep_for(100ms);
    first.close();
  });
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(second.lockExclusive(5s));
  // Two seconds is well below the five allowed, so passing means that the waiter noticed the
  // release rather than running to its limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  letGo.join();
}

// Owners, mode bits, links, FIFOs, sockets and fork are POSIX's; the
// Windows build's own rules are tested in files_win32_test.cpp.
#ifndef _WIN32

// Accounts the tests act as. The numbers need no entry in /etc/passwd.
struct Account {
  uid_t uid;
  gid_t gid;
  // The supplementary groups, which replace those of the parent in full. An empty list therefore
  // leaves the child with no group but gid.
  std::vector<gid_t> groups;
};
constexpr uid_t kUser = 64531;      // a sysop's or the BBS's account
constexpr uid_t kStranger = 64532;  // anyone else who can write the directory
constexpr gid_t kUserGroup = 64533;
constexpr gid_t kBoardGroup = 64534;  // the BBS's group
// For uid 0 inChild changes no identity at all: the body keeps the user and groups the tests run
// with. Tests that pass kRoot without REQUIRE_ROOT thus work for an ordinary user too.
const Account kRoot{0, 0, {}};

struct stat statOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

// Runs `body` in a child process as `who`, for at most five seconds.
// Returns "" when it ran through, else the cause of its Failure ("hung" or
// "died" otherwise).
std::string inChild(const Account& who, const std::function<void()>& body) {
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    std::string outcome;
    // The groups and the group ID are set first, because giving up uid 0 takes away the right to
    // change them. Setting real, effective and saved IDs together leaves no way back to root for
    // the body.
    if (who.uid != 0 && (setgroups(who.groups.size(), who.groups.data()) != 0 ||
                         setresgid(who.gid, who.gid, who.gid) != 0 || setresuid(who.uid, who.uid, who.uid) != 0)) {
      outcome = "can not become the user";
    } else {
      try {
        body();
      } catch (const Failure& failure) {
        outcome = failure.cause();
      }
    }
    // The parent reads only after the child has ended, so the text must fit in the pipe's buffer.
    // A longer one would block here until the deadline and be reported as "hung".
    ssize_t ignored = write(report[1], outcome.data(), outcome.size());
    (void)ignored;
    // _exit runs no destructors and no exit handlers. With a normal return the child would go on
    // through the test and destroy its copy of the TempDir, which the parent still uses.
    _exit(0);
  }
  // The parent's copy of the writing end has to be closed, or the read loop below would wait
  // forever for an end of file.
  close(report[1]);
  std::string outcome;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  // WNOHANG gives 0 as long as the child runs, so this polls about once a millisecond. On timeout
  // the child is killed and then waited for, which keeps it from staying as a zombie.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(report[0]);
      return "hung";
    }
    usleep(1000);
  }
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) outcome.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  if (!WIFEXITED(status)) return "died";
  return outcome;
}

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper
// function it would end only the helper and the test would go on.
#define REQUIRE_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root"

// Following a link means that the link stays and its target gets replaced, seen as a new inode.
// Not following means that the link itself gives way to a regular file and the target keeps its
// inode. In both cases reading the name gives the new bytes, so the contents alone could not tell
// the two apart.
TEST(ReplaceFileAsRoot, ALinkIsFollowedOnlyWhenTheRunnerOrRootMadeIt) {
  REQUIRE_ROOT();
  const Account user{kUser, kUserGroup, {}};
  struct Case {
    const char* name;
    const Account& runner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"root's own link", kRoot, 0, true},
      {"a user's link, run by root", kRoot, kStranger, false},
      {"the user's own link", user, kUser, true},
      {"root's link, run by the user", user, 0, true},
      {"another user's link, run by the user", user, kStranger, false},
  };
  const std::string bytes = "new bulletin";
  for (const auto& c : cases) {
    TempDir dir;
    // Replacing needs the right to create and rename in the directory, so both are opened to all;
    // otherwise the rows run as kUser could fail for permissions instead of by the link rule.
    chmod(dir.path().c_str(), 0777);
    dir.makeDir("real");
    chmod(dir.file("real").c_str(), 0777);
    // Where the link is not to be followed, its target already holds the
    // new bytes: comparing through the link would leave the link in place.
    dir.write("real/last.ans", c.followed ? "old" : bytes);
    ASSERT_EQ(symlink("real/last.ans", dir.file("last.ans").c_str()), 0);
    // lchown changes the link and not its target, and a group of -1 leaves the group as it is.
    ASSERT_EQ(lchown(dir.file("last.ans").c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
    ino_t realInode = statOf(dir.file("real/last.ans")).st_ino;

    EXPECT_EQ(inChild(c.runner, [&] { replaceFile(dir.file("last.ans"), bytes); }), "") << c.name;
    EXPECT_EQ(S_ISLNK(statOf(dir.file("last.ans")).st_mode), c.followed) << c.name;
    EXPECT_EQ(dir.read("last.ans"), bytes) << c.name;
    EXPECT_EQ(statOf(dir.file("real/last.ans")).st_ino != realInode, c.followed) << c.name;
    EXPECT_EQ(dir.listing(), "last.ans real") << c.name;
  }
}

// Root's link at the start is followed into "inner", where the next link belongs to a stranger.
// The walk stops there and that link is replaced by a file, so target.rip, one step further, keeps
// its bytes.
TEST(ReplaceFileAsRoot, AlongAChainTheFirstLinkOfAnotherUserIsReplaced) {
  REQUIRE_ROOT();
  TempDir dir;
  dir.makeDir("inner");
  dir.write("target.rip", "precious");
  ASSERT_EQ(symlink("inner/last.rip", dir.file("last.rip").c_str()), 0);  // root's: followed
  ASSERT_EQ(symlink("../target.rip", dir.file("inner/last.rip").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("inner/last.rip").c_str(), kStranger, static_cast<gid_t>(-1)), 0);
  EXPECT_TRUE(replaceFile(dir.file("last.rip"), "new"));
  EXPECT_TRUE(S_ISLNK(statOf(dir.file("last.rip")).st_mode));
  EXPECT_TRUE(S_ISREG(statOf(dir.file("inner/last.rip")).st_mode));
  EXPECT_EQ(dir.read("inner/last.rip"), "new");
  EXPECT_EQ(dir.read("target.rip"), "precious");

  // A link to itself belongs to the runner, so ownership does not end the walk; it must end in a
  // Failure instead of going round for good.
  ASSERT_EQ(symlink("loop.rip", dir.file("loop.rip").c_str()), 0);
  EXPECT_THROW(replaceFile(dir.file("loop.rip"), "new"), Failure);
}

// The old file belongs to root and the board's group, and the replacement is a new file made by
// the runner. Permission bits are carried over, 07755 becoming 0755, but the group only where the
// runner is root or a member; otherwise the file has the runner's own group.
TEST(ReplaceFileAsRoot, KeepsOnlyThePermissionBitsAndTheGroupItMaySet) {
  REQUIRE_ROOT();
  struct Case {
    const char* name;
    Account runner;
    mode_t oldMode;
    mode_t newMode;
    gid_t newGroup;
  } cases[] = {
      {"root keeps bits and group", kRoot, 0640, 0640, kBoardGroup},
      {"set-ID and sticky bits are dropped", kRoot, 07755, 0755, kBoardGroup},
      {"a member keeps the group", {kUser, kUserGroup, {kBoardGroup}}, 0660, 0660, kBoardGroup},
      {"a non-member gets its own group", {kUser, kUserGroup, {}}, 0664, 0664, kUserGroup},
  };
  for (const auto& c : cases) {
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    dir.write("last.asc", "old");
    ASSERT_EQ(chown(dir.file("last.asc").c_str(), 0, kBoardGroup), 0);
    ASSERT_EQ(chmod(dir.file("last.asc").c_str(), c.oldMode), 0);
    EXPECT_EQ(inChild(c.runner, [&] { replaceFile(dir.file("last.asc"), "new"); }), "") << c.name;
    struct stat info = statOf(dir.file("last.asc"));
    EXPECT_EQ(dir.read("last.asc"), "new") << c.name;
    EXPECT_EQ(info.st_mode & 07777, c.newMode) << c.name;
    EXPECT_EQ(info.st_gid, c.newGroup) << c.name;
  }
}

TEST(ReplaceFile, ANewFileGetsTheUmasksMode) {
  TempDir dir;
  // The umask belongs to the whole process, so it is put back before the check. Mode 0666 less 027
  // leaves 0640, which also shows that a temporary's narrower mode, if it had one, does not
  // remain.
  mode_t before = umask(027);
  replaceFile(dir.file("new.asc"), "new");
  umask(before);
  EXPECT_EQ(statOf(dir.file("new.asc")).st_mode & 07777, 0640u);
}

TEST(DropNewFile, GetsTheUmasksMode) {
  TempDir dir;
  mode_t before = umask(027);
  EXPECT_TRUE(dropNewFile(dir.path(), "00000001.pkt", "packet"));
  umask(before);
  EXPECT_EQ(statOf(dir.file("00000001.pkt")).st_mode & 07777, 0640u);
}

TEST(DropNewFileAsRoot, BelongsToTheDirectorysOwnerWhoeverMayWriteThere) {
  REQUIRE_ROOT();
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  dir.makeDir("inbound");
  const std::string inbound = dir.file("inbound");
  ASSERT_EQ(chown(inbound.c_str(), kUser, kBoardGroup), 0);
  // With 0770 the owner and the board's group may write, and others have no access. The stranger's
  // account is in neither, so both the drop and the check ahead of it must be denied.
  ASSERT_EQ(chmod(inbound.c_str(), 0770), 0);
  std::string name;
  EXPECT_EQ(inChild(kRoot, [&] { dropNewFile(inbound, "00000001.pkt", "packet"); }), "");
  name = dir.listing("inbound");
  struct stat info = statOf(inbound + "/" + name);
  // Root made the file, yet it has to end up with the directory's owner and group, so that the
  // account the directory belongs to can handle it.
  EXPECT_EQ(info.st_uid, kUser);
  EXPECT_EQ(info.st_gid, kBoardGroup);
  EXPECT_EQ(inChild({kStranger, kStranger, {}}, [&] { dropNewFile(inbound, "00000001.pkt", "packet"); }),
            inbound + ": Permission denied");
  EXPECT_EQ(inChild({kStranger, kStranger, {}}, [&] { requireDroppable(inbound); }), inbound + ": Permission denied");
  EXPECT_EQ(dir.listing("inbound"), name);
}

TEST(ReplaceFileAsRoot, CausesNameTheFileNotTheTemporary) {
  REQUIRE_ROOT();
  TempDir dir;
  dir.makeDir("text");
  dir.write("text/last.rip", "old");
  std::string target = dir.file("text/last.rip");
  // The message is compared whole, so a temporary's name in it would fail the test just as a
  // different reason would.
  EXPECT_EQ(inChild({kUser, kUserGroup, {}}, [&] { replaceFile(target, "new"); }), target + ": Permission denied");
  EXPECT_EQ(dir.read("text/last.rip"), "old");
}

// Of the names that differ from the one asked for only in the case of a-z,
// the first in byte order is opened; the exact name comes before them all.
TEST(OpenForReading, AnotherCaseIsTheFirstNameInByteOrder) {
  struct Case {
    const char* row;
    std::vector<std::string> names;
    std::string asked, opened;
  } cases[] = {
      {"a DOS board's name", {"LASTON.DAT"}, "laston.dat", "LASTON.DAT"},
      {"the upper case before the others", {"Laston.dat", "LASTON.DAT", "laston.DAT"}, "laston.dat", "LASTON.DAT"},
      {"no upper case: the first in byte order", {"laSTON.dat", "Laston.dat"}, "LASTON.DAT", "Laston.dat"},
      {"the exact name first", {"LASTON.DAT", "laston.dat"}, "laston.dat", "laston.dat"},
      {"a name without letters", {"1234"}, "1234", "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TempDir dir;
    // Each file holds its own name as its content, so the bytes read tell which of them was
    // opened. Byte order puts "LASTON.DAT" before "Laston.dat", since 'A' is 65 and 'a' is 97.
    for (const std::string& name : c.names) dir.write(name, name);
    FileHandle file;
    ASSERT_EQ(openForReading(dir.file(c.asked), file), LookupResult::opened);
    char bytes[32];
    EXPECT_EQ(std::string(bytes, file.readUpTo(bytes, sizeof bytes)), c.opened);
    // The lookup of a name alone must choose the same file as the open does.
    EXPECT_EQ(existingNameOrSelf(dir.file(c.asked)), dir.file(c.opened));
  }
}

TEST(OpenForReading, OnlyARegularFileIsOpenedAndNothingWaits) {
  TempDir dir;
  // A plain open of a FIFO for reading waits for a writer, and /dev/zero never comes to an end.
  // The child's deadline turns such a wait into "hung" instead of stopping the whole test run.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.file("zero").c_str()), 0);
  dir.makeDir("directory.dat");
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = dir.file("socket");
  // sun_path is a small fixed array, and the zeroed structure ends the name only if a byte is left
  // over, hence strictly less.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"fifo", "not a regular file (a FIFO)"},
      {"zero", "not a regular file (a character device)"},
      {"directory.dat", "Is a directory"},
      {"socket", "not a regular file (a socket)"},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(inChild(kRoot,
                      [&] {
                        FileHandle file;
                        openForReading(dir.file(c.name), file);
                      }),
              dir.file(c.name) + ": " + c.reason);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.name;
  }
  close(sock);
}

// The link stands for a directory on the way to a file, not for the file. The calls that write,
// create, read, drop or only ask about the directory must all agree: either they go through the
// link or they fail with one message that names it.
TEST(PathWalk, ALinkAmongTheDirectoriesIsFollowedOnlyWhenTheRunnerOrRootMadeIt) {
  REQUIRE_ROOT();
  const Account user{kUser, kUserGroup, {}};
  struct Case {
    const char* name;
    const Account& runner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"the board's link, run by root", kRoot, kUser, false},
      {"root's own link", kRoot, 0, true},
      {"the user's own link", user, kUser, true},
      {"a stranger's link, run by the user", user, kStranger, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    chmod(dir.path().c_str(), 0777);
    dir.makeDir("elsewhere");
    chmod(dir.file("elsewhere").c_str(), 0777);
    dir.write("elsewhere/briskole.cfg", "settings");
    chmod(dir.file("elsewhere/briskole.cfg").c_str(), 0666);
    ASSERT_EQ(symlink("elsewhere", dir.file("text").c_str()), 0);
    ASSERT_EQ(lchown(dir.file("text").c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
    const std::string refused =
        c.followed ? "" : dir.file("text") + ": a symbolic link of another user (uid " + std::to_string(c.linkOwner) +
                              "), not followed";

    EXPECT_EQ(inChild(c.runner, [&] { replaceFile(dir.file("text/last.rip"), "bulletin"); }), refused);
    EXPECT_EQ(inChild(c.runner, [&] { createEmptyFile(dir.file("text/LASTON.DAT")); }), refused);
    EXPECT_EQ(inChild(c.runner, [&] { directoryState(dir.file("text")); }), refused);
    // A trailing "/." asks for what the link leads to, and must not be a way round the ownership
    // rule.
    EXPECT_EQ(inChild(c.runner, [&] { directoryState(dir.file("text/.")); }), refused);
    std::string read;
    EXPECT_EQ(inChild(c.runner,
                      [&] {
                        FileHandle file;
                        if (openForReading(dir.file("text/briskole.cfg"), file) != LookupResult::opened) {
                          throw Failure("", "", "not opened");
                        }
                      }),
              refused);
    // The listing of the target proves it from the other side: a refused call must not have
    // created a file there before failing.
    EXPECT_EQ(dir.listing("elsewhere"),
              c.followed ? "LASTON.DAT briskole.cfg last.rip" : "briskole.cfg");
    // The link as the directory itself.
    EXPECT_EQ(inChild(c.runner, [&] { dropNewFile(dir.file("text"), "00000001.pkt", "packet"); }), refused);
    EXPECT_EQ(inChild(c.runner, [&] { requireDroppable(dir.file("text")); }), refused);
    EXPECT_EQ(dir.listing("elsewhere").find(".pkt") != std::string::npos, c.followed);
  }
}

// What a run would meet creating a file there, told without creating one:
// the permissions of the user, and a file system mounted read-only (as a
// service's sandbox mounts what it may not write).
// A set's directories are judged each for the files in it, whichever of
// the set comes first: a file where the runner may not create one fails,
// naming it, and files where it may are planned.
TEST(ReplacementPlanAsRoot, EachDirectoryIsJudgedForItsOwnFiles) {
  REQUIRE_ROOT();
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  dir.makeDir("mine");
  dir.makeDir("theirs");
  ASSERT_EQ(chown(dir.file("mine").c_str(), kUser, kUserGroup), 0);
  const std::string mine = dir.file("mine/last.rip"), alsoMine = dir.file("mine/last.ans");
  const std::string theirs = dir.file("theirs/last.rip");
  struct Case {
    const char* row;
    std::vector<std::string> paths;
    std::string cause;
  } cases[] = {
      {"one writable directory", {mine, alsoMine}, ""},
      {"the writable one first", {mine, theirs}, theirs + ": Permission denied"},
      {"the other first", {theirs, mine}, theirs + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(inChild({kUser, kUserGroup, {}},
                      [&] {
                        std::vector<FileBytes> files;
                        for (const std::string& path : c.paths) files.push_back({path, "new"});
                        DirectoryReader directories;
                        // Building the plan is enough to fail; nothing is committed. With the
                        // unwritable directory both second and first, a plan that judged only one
                        // directory of the set would miss a case.
                        ReplacementPlan plan(files, directories);
                      }),
              c.cause);
  }
  EXPECT_EQ(dir.listing("mine") + dir.listing("theirs"), "");
}

TEST(DirectoryStateAsRoot, IsWhatACreateWouldMeet) {
  REQUIRE_ROOT();
  const Account user{kUser, kUserGroup, {}};
  auto named = [](DirectoryState state) {
    switch (state) {
      case DirectoryState::usable: return "usable";
      case DirectoryState::missing: return "missing";
      case DirectoryState::notDirectory: return "not a directory";
      case DirectoryState::notWritable: return "not writable";
      case DirectoryState::readOnly: return "read-only";
    }
    // Reached only for a value outside the enumeration; the result matches no row. Without a
    // default label, compilers can warn when a new state is not handled above.
    return "";
  };
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  // The parent comes before "hidden/inner" in the list. The modes are set afterwards, "hidden"
  // getting 0700 so that the user cannot pass through it whatever the inner directory allows.
  for (const char* name : {"open", "closed", "hidden", "hidden/inner", "mounted"}) dir.makeDir(name);
  chmod(dir.file("open").c_str(), 0777);
  chmod(dir.file("closed").c_str(), 0555);
  chmod(dir.file("hidden").c_str(), 0700);
  dir.write("file", "");
  struct Case {
    const char* name;
    const Account& runner;
    std::string dir;
    bool readOnlyMount;
    const char* state;
  } cases[] = {
      {"a directory the user may write", user, dir.file("open"), false, "usable"},
      {"one the user may not write", user, dir.file("closed"), false, "not writable"},
      {"one below a directory the user may not search", user, dir.file("hidden/inner"), false, "not writable"},
      {"root, anywhere", kRoot, dir.file("closed"), false, "usable"},
      {"a read-only mount, even for root", kRoot, dir.file("mounted"), true, "read-only"},
      {"nothing there", kRoot, dir.file("none"), false, "missing"},
      {"a file there", kRoot, dir.file("file"), false, "not a directory"},
      {"a file on the way", kRoot, dir.file("file/inner"), false, "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string told = inChild(c.runner, [&] {
      // The mount is the child's own, in a namespace of its own.
      if (c.readOnlyMount && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                              mount(c.dir.c_str(), c.dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                              mount(nullptr, c.dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)) {
        throw Failure("", "", "can not mount");
      }
      // The state leaves the child as the cause of a Failure, since inChild hands back nothing
      // else.
      throw Failure("", "", named(directoryState(c.dir)));
    });
    EXPECT_EQ(told, c.state);
  }
}

TEST(PathWalk, ALinkFurtherUpAndDotDotAreWalkedAsTheKernelWould) {
  TempDir dir;
  dir.makeDir("board");
  dir.makeDir("board/text");
  dir.makeDir("real");
  ASSERT_EQ(symlink("../real", dir.file("board/up").c_str()), 0);  // the runner's own
  // "up" leads to "real", whose parent is the temporary directory, so "up/.." is that directory
  // and not "board". Folding the ".." as text would give board/board/text, which does not exist.
  EXPECT_TRUE(replaceFile(dir.file("board/up/../board/text/last.asc"), "one"));
  EXPECT_EQ(dir.read("board/text/last.asc"), "one");
  EXPECT_TRUE(replaceFile(dir.file("board/up/last.asc"), "two"));
  EXPECT_EQ(dir.read("real/last.asc"), "two");
  EXPECT_THROW(replaceFile(dir.file("board/text/last.asc/x"), "three"), Failure);
  FileHandle file;
  // For a reader a missing directory is an answer and not a failure, unlike for replaceFile, which
  // throws.
  EXPECT_EQ(openForReading(dir.file("board/none/x.dat"), file), LookupResult::noDirectory);
}

// Root could read the secret file whatever its mode, so only the owner of the link can stop it.
// ForeignLink chooses between a failure and treating the link as not there. The lower-case row
// shows that the message names the link as spelled on disk, and root's own link to nothing counts
// as missing.
TEST(OpenForReading, ALinkAtTheFileReadIsFollowedOnlyWhenTheRunnerOrRootMadeIt) {
  REQUIRE_ROOT();
  TempDir dir;
  dir.write("secret", "root only");
  chmod(dir.file("secret").c_str(), 0600);
  ASSERT_EQ(symlink("secret", dir.file("LASTON.DAT").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("LASTON.DAT").c_str(), kUser, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(symlink("gone", dir.file("briskole.his").c_str()), 0);  // root's, to nothing
  struct Case {
    const char* name;
    ForeignLink foreign;
    std::string outcome;
  } cases[] = {
      {"LASTON.DAT", ForeignLink::fails,
       dir.file("LASTON.DAT") + ": a symbolic link of another user (uid 64531), not followed"},
      {"LASTON.DAT", ForeignLink::isMissing, "missing"},
      {"laston.dat", ForeignLink::fails,
       dir.file("LASTON.DAT") + ": a symbolic link of another user (uid 64531), not followed"},
      {"briskole.his", ForeignLink::fails, "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inChild(kRoot,
                      [&] {
                        FileHandle file;
                        LookupResult found = openForReading(dir.file(c.name), file, c.foreign);
                        if (found == LookupResult::missing) throw Failure("", "", "missing");
                        char bytes[16];
                        throw Failure("", "", std::string(bytes, file.readUpTo(bytes, sizeof bytes)));
                      }),
              c.outcome);
  }
}

TEST(OpenForReading, SwappingLinksNeverLeadsARootRunToAnotherUsersTarget) {
  REQUIRE_ROOT();
  TempDir dir;
  dir.write("public", "public");
  dir.write("secret", "secret");
  chmod(dir.file("secret").c_str(), 0600);
  // Two links, root's to the public file and the board's to the secret
  // one, swapped under the name as fast as the system allows.
  ASSERT_EQ(symlink("secret", dir.file("other").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("other").c_str(), kUser, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(symlink("public", dir.file("briskole.cfg").c_str()), 0);
  pid_t swapper = fork();
  if (swapper == 0) {
    // RENAME_EXCHANGE swaps the two names in one step, so the name being read exists at each
    // moment. The loop has no end of its own; the parent kills this process.
    for (;;) renameat2(AT_FDCWD, dir.file("other").c_str(), AT_FDCWD, dir.file("briskole.cfg").c_str(), RENAME_EXCHANGE);
  }
  int secretReads = 0, publicReads = 0;
  auto until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < until) {
    try {
      FileHandle file;
      if (openForReading(dir.file("briskole.cfg"), file) != LookupResult::opened) continue;
      char bytes[8];
      std::string got(bytes, file.readUpTo(bytes, sizeof bytes));
      // An open that meets the board's link throws and is passed over below. Only successful reads
      // are counted, and "secret" among them would mean that the link checked was not the link
      // followed.
      ++(got == "secret" ? secretReads : publicReads);
    } catch (const Failure&) {
    }
  }
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(secretReads, 0);
  // Without a successful read the zero above would prove nothing.
  EXPECT_GT(publicReads, 0);
}

// What a DirectoryReader gives for `path`: the file's bytes, "missing" or
// "no directory", or (thrown) the cause of a failure.
std::string readThrough(DirectoryReader& reader, const std::string& path) {
  FileHandle file;
  switch (reader.open(path, file)) {
    case LookupResult::missing: return "missing";
    case LookupResult::noDirectory: return "no directory";
    case LookupResult::opened: break;
  }
  char bytes[64];
  return std::string(bytes, file.readUpTo(bytes, sizeof bytes));
}

TEST(DirectoryReader, EachFileOfTheDirectoryIsOpenedByTheRulesOfOpenForReading) {
  REQUIRE_ROOT();
  TempDir dir;
  dir.makeDir("art");
  dir.write("art/last.rip", "rip art");
  dir.write("art/LAST.ANS", "ans art");
  dir.write("secret", "root only");
  ASSERT_EQ(mkfifo(dir.file("art/last.asc").c_str(), 0644), 0);
  ASSERT_EQ(symlink("../secret", dir.file("art/list.mid.rip").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("art/list.mid.rip").c_str(), kUser, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(symlink("last.rip", dir.file("art/list.mid.ans").c_str()), 0);  // root's own
  struct Case {
    const char* name;
    std::string outcome;
  } cases[] = {
      {"art/last.rip", "rip art"},
      {"art/last.ans", "ans art"},  // by the case rule
      {"art/last.asc", dir.file("art/last.asc") + ": not a regular file (a FIFO)"},
      {"art/list.mid.rip",
       dir.file("art/list.mid.rip") + ": a symbolic link of another user (uid 64531), not followed"},
      {"art/list.mid.ans", "rip art"},
      {"art/list.top.rip", "missing"},
      {"none/list.top.rip", "no directory"},
      {"art/list.bot.rip", "missing"},
  };
  // One reader for all of them, in this order, as the templates are read.
  EXPECT_EQ(inChild(kRoot,
                    [&] {
                      // A single reader goes through the rows, so a refusal, a FIFO or a missing
                      // directory must not spoil what follows: after "none" the last row goes back
                      // to "art" and still finds it. The first outcome that differs is thrown with
                      // the row's name, so the expected result of the child is no text.
                      DirectoryReader reader;
                      for (const auto& c : cases) {
                        std::string outcome;
                        try {
                          outcome = readThrough(reader, dir.file(c.name));
                        } catch (const Failure& failure) {
                          outcome = failure.cause();
                        }
                        if (outcome != c.outcome) throw Failure(c.name, "read", outcome);
                      }
                      reader.close();
                    }),
            "");
}

TEST(DirectoryReader, ALinkOfAnotherUserInPlaceOfTheDirectoryIsNotFollowed) {
  REQUIRE_ROOT();
  TempDir dir;
  dir.makeDir("elsewhere");
  dir.write("elsewhere/last.rip", "not the board's");
  ASSERT_EQ(symlink("elsewhere", dir.file("art").c_str()), 0);
  ASSERT_EQ(lchown(dir.file("art").c_str(), kUser, static_cast<gid_t>(-1)), 0);
  const std::string refused = dir.file("art") + ": a symbolic link of another user (uid 64531), not followed";
  // Nor for the next file: a walk that failed is not kept.
  EXPECT_EQ(inChild(kRoot,
                    [&] {
                      DirectoryReader reader;
                      std::string first;
                      try {
                        readThrough(reader, dir.file("art/last.rip"));
                      } catch (const Failure& failure) {
                        first = failure.cause();
                      }
                      if (first != refused) throw Failure("first", "read", first);
                      // This second refusal is left uncaught on purpose: it becomes the child's
                      // result and must equal the first. Had the failed walk been kept in some
                      // form, the result would differ.
                      readThrough(reader, dir.file("art/last.rip"));
                    }),
            refused);
}

TEST(DirectoryReader, TheFilesAreReadFromTheDirectoryAsItWasFirstFound) {
  TempDir dir;
  dir.makeDir("art");
  dir.write("art/last.rip", "rip art");
  dir.write("art/last.ans", "ans art");
  dir.makeDir("elsewhere");
  dir.write("elsewhere/last.ans", "planted");
  DirectoryReader reader;
  EXPECT_EQ(readThrough(reader, dir.file("art/last.rip")), "rip art");
  // Swapped for a link between two reads: the directory walked is kept.
  std::filesystem::rename(dir.file("art"), dir.file("old"));
  ASSERT_EQ(symlink("elsewhere", dir.file("art").c_str()), 0);
  EXPECT_EQ(readThrough(reader, dir.file("art/last.ans")), "ans art");
  // Another directory is walked anew, and the first one still kept.
  EXPECT_EQ(readThrough(reader, dir.file("elsewhere/last.ans")), "planted");
  EXPECT_EQ(readThrough(reader, dir.file("art/last.ans")), "ans art");
  reader.close();
  // Closed, it walks again.
  EXPECT_EQ(readThrough(reader, dir.file("art/last.ans")), "planted");
}

TEST(FileLock, AHolderInAnotherProcessIsWaitedFor) {
  TempDir dir;
  dir.write("briskole.cfg", "");
  FileHandle waiting;
  ASSERT_EQ(openForReading(dir.file("briskole.cfg"), waiting), LookupResult::opened);
  // A holder that lets go after 100 ms: the waiting run goes on then.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    FileHandle held;
    // The child opens the file itself rather than using the handle inherited over fork, so that
    // the lock is held through a separate open.
    openForReading(dir.file("briskole.cfg"), held);
    bool locked = held.lockExclusive(0ms);
    ssize_t ignored = write(ready[1], locked ? "y" : "n", 1);
    (void)ignored;
    usleep(100000);
    // No destructor runs here; the system closes the child's descriptors as it ends, and that has
    // to be enough to free the lock for the waiting process.
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(waiting.lockExclusive(5s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

#endif  // _WIN32

}  // namespace
}  // namespace briskole
