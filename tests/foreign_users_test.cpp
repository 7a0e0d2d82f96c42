// Root runs on a board that the BBS's own account owns, as the README sets
// it up, with that account and a stranger trying to steer them: links on
// the way to every file, readers of briskole.cfg, holders of the lock.

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

#include "support/board.h"
#include "support/process.h"
#include "support/record.h"
#include "support/running_process.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Serves as both user and group id. No account of that number is needed, since lchown and setpriv
// take bare numbers.
constexpr uid_t kBbs = 64541;       // owns the board's directories
constexpr uid_t kStranger = 64542;  // may read briskole.cfg, nothing more

std::string asUser(uid_t uid, const std::string& command) {
  // Root's supplementary groups would otherwise stay with the command and could still open files
  // for it.
  return "setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(uid) + " --clear-groups " + command;
}

// A board of the BBS's account, and beside it what only root may read.
void prepare(Board& board) {
  board.withSettings().withLastCallers(recordBytes());
  board.dir().makeDir("secret");
  chmod(board.file("secret").c_str(), 0700);
  board.dir().write("secret/private", "ROOT ONLY ROOT ONLY");
  chmod(board.file("secret/private").c_str(), 0600);
  // The empty name is the board's directory itself, whose owner can swap any entry in it for a
  // link. secret is left out and so stays root's.
  for (const char* name : {"", "text", "LASTON.DAT", "briskole.cfg"}) lchown(board.file(name).c_str(), kBbs, kBbs);
}

// A link of the board's account at `name`, to `target`.
void plant(const Board& board, const std::string& name, const std::string& target) {
  // Whichever call doesn't fit the entry's kind fails without harm, as do both when nothing is
  // there. A directory must be empty, or symlink fails with EEXIST.
  unlink(board.file(name).c_str());
  rmdir(board.file(name).c_str());
  ASSERT_EQ(symlink(target.c_str(), board.file(name).c_str()), 0);
  // chown would follow the link and hand the target itself to the board's account.
  ASSERT_EQ(lchown(board.file(name).c_str(), kBbs, kBbs), 0);
}

class ForeignUsersAsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns before prepare, and the test's body isn't run.
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    prepare(board);
  }
  // The member hides the function of the same name, so the call has to be qualified.
  void plant(const std::string& name, const std::string& target) { briskole::plant(board, name, target); }
  std::string refused(const std::string& name) {
    return "briskole: " + name + ": a symbolic link of another user (uid " + std::to_string(kBbs) + "), not followed\n";
  }
  Board board;
};

TEST_F(ForeignUsersAsRoot, ALinkOfTheBoardsAccountOnThePathIsNotFollowed) {
  struct Case {
    const char* name;
    const char* link;
    std::string target;
    int status;
    std::string err;
  } cases[] = {
      {"the bulletins' directory", "text", "secret", 4,
       "Can't find the path to your output files....\n" + refused("text")},
      {"the settings", "briskole.cfg", "secret/private", 2,
       "Can't find BRISKOLE.CFG in the current directory!\n" + refused("briskole.cfg")},
      {"the last callers", "LASTON.DAT", "secret/private", 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\n" + refused("LASTON.DAT")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own board, because a link left by an earlier one could stop the run
    // first.
    Board each;
    prepare(each);
    briskole::plant(each, c.link, c.target);
    ProcessResult r = each.run();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // Root may write in secret, so bulletins written through the text link would show up beside
    // private.
    EXPECT_EQ(each.dir().listing("secret"), "private");
  }
}

TEST_F(ForeignUsersAsRoot, ALinkAtTheDirectoryOfTheLastCallersCreatesNothingThere) {
  board.withSettings({"My BBS", "data/LASTON.DAT", "text/lastcall", "y"});
  // Following the link would turn data/LASTON.DAT into secret/LASTON.DAT, and a run creates a
  // last-callers file that is missing.
  plant("data", "secret");
  ProcessResult r = board.run();
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "Please run BRISKOLE CONFIG, you config file is corrupt/old\n" + refused("data"));
  EXPECT_EQ(board.dir().listing("secret"), "private");
}

TEST_F(ForeignUsersAsRoot, AHistoryLinkIsReplacedNotReadAndADanglingOneNoLongerStopsTheLists) {
  board.withSettings(kTestSettings, "list=text/lastten\r\n");
  // On the second pass plant removes the regular file that the first run left in the link's place.
  for (const char* target : {"secret/private", "gone"}) {
    SCOPED_TRACE(target);
    plant("briskole.his", target);
    ProcessResult r = board.run();
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat info {};
    // stat would follow a link still in place to secret/private and report a regular file.
    ASSERT_EQ(lstat(board.file("briskole.his").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(board.read("briskole.his").find("ROOT ONLY"), std::string::npos);
    EXPECT_EQ(board.dir().listing("secret"), "private");
    EXPECT_NE(board.read("text/lastten.asc").find("JOHN Q PUBLIC"), std::string::npos);
  }
}

TEST_F(ForeignUsersAsRoot, ACreatedLastCallersFileBelongsToTheBoard) {
  unlink(board.file("LASTON.DAT").c_str());
  ProcessResult r = board.run();
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat info {};
  ASSERT_EQ(stat(board.file("LASTON.DAT").c_str(), &info), 0);
  // The run is root's, so a new file would have uid 0 unless its owner were changed.
  EXPECT_EQ(info.st_uid, kBbs);
  EXPECT_EQ(info.st_gid, kBbs);
  ASSERT_EQ(stat(board.file(".briskole.lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kBbs);
  // The mask drops the file type and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ForeignUsersAsRoot, AReaderHoldingTheSettingsFilesLockHoldsNoRunBack) {
  // The stranger needs search permission on the directory as well as read permission on the
  // settings.
  chmod(board.path().c_str(), 0755);
  chmod(board.file("briskole.cfg").c_str(), 0644);
  // Five seconds is well past the 2 s limit below, so a run that waited for this lock would fail
  // the test.
  RunningProcess reader({"sh", "-c", asUser(kStranger, "flock -s briskole.cfg sh -c 'echo held; sleep 5'")},
                        {.dir = board.path()});
  // The line is printed only once the lock is held, so the run can't start ahead of it.
  ASSERT_EQ(reader.nextLine(), "out: held");
  auto began = Clock::now();
  ProcessResult r = board.run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(Clock::now() - began, 2s);
  // Nor can the stranger open the lock file itself.
  ProcessResult take = runProcess({"sh", "-c", asUser(kStranger, "flock -n .briskole.lock true")}, {.dir = board.path()});
  // The run has ended and its lock is free, so -n fails because of the file's permissions, not a
  // holder.
  EXPECT_NE(take.status, 0);
}

TEST_F(ForeignUsersAsRoot, AHolderOfTheLockForElevenSecondsFailsTheRunAtTen) {
  // If the file were missing, flock would create it itself, as root's.
  ASSERT_EQ(board.run().status, 0);  // the lock file is there
  RunningProcess holder({"flock", ".briskole.lock", "sh", "-c", "echo held; sleep 11"}, {.dir = board.path()});
  ASSERT_EQ(holder.nextLine(), "out: held");
  auto began = Clock::now();
  ProcessResult r = board.run();
  auto waited = Clock::now() - began;
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "Please run BRISKOLE CONFIG, you config file is corrupt/old\n"
            "briskole: .briskole.lock: another run of briskole holds its lock (waited 10 s) (let that run end, or "
            "stop it)\n");
  EXPECT_GE(waited, 9900ms);
  // A run that waited until the lock was released would take about 11 s and miss this bound.
  EXPECT_LT(waited, 10900ms);
}

TEST_F(ForeignUsersAsRoot, TheConfigurationWaitsForTheLock) {
  ASSERT_EQ(board.run().status, 0);
  RunningProcess holder({"flock", ".briskole.lock", "sh", "-c", "echo held; sleep 1"}, {.dir = board.path()});
  ASSERT_EQ(holder.nextLine(), "out: held");
  auto began = Clock::now();
  ProcessResult r = board.run({"CONFIG"}, "New BBS\n" + board.path() + "\ntext/lastcall\ny\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The 100 ms of slack covers the time between the holder taking the lock and the clock being
  // read.
  EXPECT_GE(Clock::now() - began, 900ms);
  // Seven letters and spaces plus CR LF make 9 bytes, the whole first line.
  EXPECT_EQ(board.read("briskole.cfg").substr(0, 9), "New BBS\r\n");
}

}  // namespace
}  // namespace briskole
