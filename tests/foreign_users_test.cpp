// Root runs on a board that the BBS's own account owns, as the README sets
// it up, with that account and a stranger trying to steer them: links on
// the way to every file, readers of briskole.cfg, holders of the lock.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "support/board.h"
#include "support/jam_area.h"
#include "support/process.h"
#include "support/record.h"
#include "support/running_process.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The two numbers serve as uid and as gid, handed straight to lchown, chown and setpriv, so no
// account of that number has to exist on the machine.
constexpr uid_t kBbs = 64541;       // owns the board's directories
constexpr uid_t kStranger = 64542;  // may read briskole.cfg, nothing more

// Gives shell text, not an argument list: the command is appended unquoted, so it may carry its
// own arguments and quotes, and callers run the whole through sh -c. Clearing the groups takes
// away root's supplementary ones, which setting the uid and gid alone would leave.
std::string asUser(uid_t uid, const std::string& command) {
  return "setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(uid) + " --clear-groups " + command;
}

// A board of the BBS's account, and beside it what only root may read.
void prepare(Board& board) {
  // The files are written as root first and handed over at the end. "secret" is missing from the
  // list of names given away, so it stays root's.
  board.withSettings().withLastCallers(recordBytes());
  board.dir().makeDir("secret");
  chmod(board.file("secret").c_str(), 0700);
  board.dir().write("secret/private", "ROOT ONLY ROOT ONLY");
  chmod(board.file("secret/private").c_str(), 0600);
  // lchown changes the name itself and never what a link there points to. The empty name stands
  // for the board's own directory, whose owner decides which files a root run accepts and whom it
  // gives new ones to.
  for (const char* name : {"", "text", "LASTON.DAT", "briskole.cfg"}) lchown(board.file(name).c_str(), kBbs, kBbs);
}

// A link of the board's account at `name`, to `target`.
void plant(const Board& board, const std::string& name, const std::string& target) {
  // Whichever of the two calls does not fit the kind of file fails, and so do both when the name
  // is free; neither result matters. A directory with files in it would survive both, and then the
  // symlink below fails its assertion. A failed assertion here leaves this function but not the
  // test that called it.
  unlink(board.file(name).c_str());
  rmdir(board.file(name).c_str());
  ASSERT_EQ(symlink(target.c_str(), board.file(name).c_str()), 0);
  // A plain chown would follow the link and give the account the very file or directory that must
  // stay root's.
  ASSERT_EQ(lchown(board.file(name).c_str(), kBbs, kBbs), 0);
}

// The board is built anew for each test, before SetUp; the skip comes ahead of prepare, whose
// changes of owner need root.
class ForeignUsersAsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    prepare(board);
  }
  // Inside the fixture this member hides the function of the same name, so the three-argument one
  // has to be called with its namespace.
  void plant(const std::string& name, const std::string& target) { briskole::plant(board, name, target); }
  // The cause line names the path as the settings give it and the uid of the link's owner, not
  // that of its target.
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
    // Planting destroys the file or directory it replaces, so each case gets its own board and the
    // fixture's stays unused here.
    Board each;
    prepare(each);
    briskole::plant(each, c.link, c.target);
    ProcessResult r = each.run();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // For the link at "text" this shows that no bulletin or temporary file was made on the far
    // side.
    EXPECT_EQ(each.dir().listing("secret"), "private");
  }
}

// The echo area's directory replaced by the BBS's account with a link to
// a base only root may write: the post is refused, and nothing is appended
// anywhere.
TEST_F(ForeignUsersAsRoot, APostThroughALinkOfTheBoardsAccountOnTheAreasPathIsNotMade) {
  board.withSettings(kTestSettings, "ilcarea=echo/ilc\r\nilcaddress=21:1/100\r\nilcpost=yes\r\n");
  // A complete area that root could write stands behind the link, so a run that followed it would
  // really append to it.
  makeJamArea(board.file("secret/ilc"));
  const char* const files[] = {"secret/ilc.jhr", "secret/ilc.jdt", "secret/ilc.jdx", "secret/ilc.jlr"};
  std::vector<std::string> before;
  for (const char* file : files) before.push_back(board.read(file));
  plant("echo", "secret");
  ProcessResult r = board.run();
  // A post that can not be made is reported but does not fail the run: the bulletins are still
  // written.
  EXPECT_EQ(r.status, 0);
  // The ten characters cut off are "briskole: ", which the whole line carries once, at its start.
  EXPECT_EQ(r.err, "briskole: the caller was not posted to the InterBBS area: " + refused("echo").substr(10));
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(board.read(files[i]), before[i]) << files[i];
  EXPECT_EQ(board.dir().listing("secret"), "ilc.jdt ilc.jdx ilc.jhr ilc.jlr private");
  EXPECT_EQ(board.dir().listing(), "LASTON.DAT briskole.cfg briskole.his echo secret text");
}

// The BBS's account links a file only root may read to a name of the
// board: no root run reads it, writes it in place, or gives it away.
TEST_F(ForeignUsersAsRoot, AHardLinkToARootFileIsNotUsedChangedOrGivenAway) {
  const std::string secret = "ROOT ONLY ROOT ONLY";
  // The link count, uid and mode in the text are those of secret/private after the test adds one
  // name to it: 2 links, uid 0, mode 0600.
  auto refusedLink = [](const std::string& name) {
    return "briskole: " + name +
           ": one of 2 hard links to a file of uid 0 (mode 0600) that a user who may write its directory could have "
           "made without the right to it, not used (if the board made that link, put a copy or a symbolic link of "
           "this account's in its place; if not, remove it)\n";
  };
  const char kArea[] = "ilcarea=echo/ilc\r\nilcaddress=21:1/100\r\nilcpost=yes\r\n";
  struct Case {
    const char* name;
    std::string ownLines;
    const char* link;
    int status;
    std::string err;
    bool renamedOver = false;  // the name is replaced, the linked file left alone
  } cases[] = {
      {"the last callers", "", "LASTON.DAT", 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\n" + refusedLink("LASTON.DAT")},
      {"the settings", "", "briskole.cfg", 2,
       "Can't find BRISKOLE.CFG in the current directory!\n" + refusedLink("briskole.cfg")},
      {"a template", "art=art/lastcall\r\n", "art/lastcall.asc", 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\n" + refusedLink("art/lastcall.asc")},
      {"the history", "list=text/lastten\r\n", "briskole.his", 4,
       "Can't find the path to your output files....\n" + refusedLink("briskole.his")},
      {"the lock file", "", ".briskole.lock", 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\n" + refusedLink(".briskole.lock")},
      {"the area's text", kArea, "echo/ilc.jdt", 0,
       "briskole: the caller was not posted to the InterBBS area: " + refusedLink("echo/ilc.jdt").substr(10)},
      {"the area's index", kArea, "echo/ilc.jdx", 0,
       "briskole: the caller was not posted to the InterBBS area: " + refusedLink("echo/ilc.jdx").substr(10)},
      {"the area's header", kArea, "echo/ilc.jhr", 0,
       "briskole: the caller was not posted to the InterBBS area: " + refusedLink("echo/ilc.jhr").substr(10)},
      // Its bytes are the bulletin's: a compare through the link would leave it.
      {"a bulletin", "", "text/lastcall.asc", 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board each;
    prepare(each);
    each.withSettings(kTestSettings, c.ownLines);
    each.dir().makeDir("art");
    each.dir().makeDir("echo");
    makeJamArea(each.file("echo/ilc"));
    // These were just written by root. The directories must belong to the account, because the
    // refusal rests on another user being able to write the directory that holds the link.
    for (const char* name : {"briskole.cfg", "art", "echo", "echo/ilc.jhr", "echo/ilc.jdt", "echo/ilc.jdx",
                             "echo/ilc.jlr"}) {
      ASSERT_EQ(lchown(each.file(name).c_str(), kBbs, kBbs), 0);
    }
    // Index 2 is the .asc bulletin, after .rip and .ans.
    std::string held = c.renamedOver ? each.bulletinsFor(recordBytes())[2] : secret;
    each.dir().write("secret/private", held);
    // The name must be free for link. Some cases, such as the history, have no file there yet, and
    // this unlink then fails without harm.
    unlink(each.file(c.link).c_str());
    ASSERT_EQ(link(each.file("secret/private").c_str(), each.file(c.link).c_str()), 0);
    ProcessResult r = each.run();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    struct stat info {};
    ASSERT_EQ(stat(each.file("secret/private").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 0u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Renaming a new bulletin over the name drops one link, from 2 to 1; a refused name is left
    // where it was, so both links remain.
    EXPECT_EQ(info.st_nlink, c.renamedOver ? 1u : 2u);
    EXPECT_EQ(each.read("secret/private"), held);
    for (const std::string& bulletin : each.bulletins()) EXPECT_EQ(bulletin.find(secret), std::string::npos);
  }
}

// A board directory anyone may write, sticky, as /tmp is: a lock file of
// anyone else fails a root run at once rather than holding it back, one
// that root or the board made is used as it is, and a run removes only the
// leftovers of the runner and of the directory's owner.
TEST_F(ForeignUsersAsRoot, InASharedStickyDirectoryOnlyTheBoardsOwnFilesAreUsedOrRemoved) {
  // The owner alone does not decide: the board's file passes with mode 0600 and is refused with
  // 0666. A non-zero status also marks the cases in which the lock is held during the run.
  const struct {
    const char* name;
    uid_t owner;
    mode_t mode;
    int status;
    std::string err;
  } locks[] = {
      {"a stranger's, held", kStranger, 0666, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: .briskole.lock: belongs to uid " +
           std::to_string(kStranger) +
           " (mode 0666), not to this account, root or the directory's owner (remove the file to let this account "
           "own it)\n"},
      {"the board's, that others may write", kBbs, 0666, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: .briskole.lock: belongs to uid " +
           std::to_string(kBbs) + " (mode 0666), and others may write it (remove the file to let this account own it)\n"},
      {"the board's", kBbs, 0600, 0, ""},
      {"root's, which stays root's", 0, 0644, 0, ""},
  };
  for (const auto& c : locks) {
    SCOPED_TRACE(c.name);
    Board each;
    prepare(each);
    // The directory still belongs to the board's account, which makes that account the directory's
    // owner in the cases above.
    chmod(each.path().c_str(), 01777);
    each.dir().write(".briskole.lock", "");
    ASSERT_EQ(chown(each.file(".briskole.lock").c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(each.file(".briskole.lock").c_str(), c.mode), 0);
    // A lock file that is refused is held by its owner: the run does not wait.
    std::optional<RunningProcess> holder;
    if (c.status != 0) {
      // "held" is printed by the command flock starts once it has the lock, so reading that line
      // proves that the lock is taken before the run begins.
      holder.emplace(std::vector<std::string>{"sh", "-c", asUser(c.owner, "flock -n .briskole.lock sh -c 'echo held; "
                                                                          "sleep 3'")},
                     ProcessOptions{.dir = each.path()});
      ASSERT_EQ(holder->nextLine(), "out: held");
    }
    auto began = Clock::now();
    ProcessResult r = each.run();
    // The holder sleeps for 3 s, so a run that waited for the lock would overstep the 2 s.
    EXPECT_LT(Clock::now() - began, 2s);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    struct stat info {};
    ASSERT_EQ(stat(each.file(".briskole.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
  }

  const struct {
    const char* name;
    uid_t owner;
    bool removed;
  } leftovers[] = {
      {"a stranger's", kStranger, false},
      {"the directory owner's", kBbs, true},
      {"root's own", 0, true},
  };
  chmod(board.file("text").c_str(), 01777);
  for (const auto& c : leftovers) {
    SCOPED_TRACE(c.name);
    const std::string leftover = "text/.lastcall.asc.00000000deadbeef.tmp";
    board.dir().write(leftover, "left");
    ASSERT_EQ(chown(board.file(leftover).c_str(), c.owner, c.owner), 0);
    // The uid doubles as the caller's number, 64542, 64541 and then 0, so that each run meets
    // another caller than the one before.
    board.dir().write("LASTON.DAT", recordBytes({.number = static_cast<std::int32_t>(c.owner)}));
    ProcessResult r = board.run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(board.dir().exists(leftover), !c.removed);
    unlink(board.file(leftover).c_str());
  }
}

// A run creates a last callers file that is missing, so following the link would leave a
// LASTON.DAT in "secret".
TEST_F(ForeignUsersAsRoot, ALinkAtTheDirectoryOfTheLastCallersCreatesNothingThere) {
  board.withSettings({"My BBS", "data/LASTON.DAT", "text/lastcall", "y"});
  plant("data", "secret");
  ProcessResult r = board.run();
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "Please run BRISKOLE CONFIG, you config file is corrupt/old\n" + refused("data"));
  EXPECT_EQ(board.dir().listing("secret"), "private");
}

// A symbolic link at this name is replaced and the run succeeds, where a hard link to root's file
// ends it with status 4. The second target does not exist, which covers the dangling link.
TEST_F(ForeignUsersAsRoot, AHistoryLinkIsReplacedNotReadAndADanglingOneNoLongerStopsTheLists) {
  board.withSettings(kTestSettings, "list=text/lastten\r\n");
  for (const char* target : {"secret/private", "gone"}) {
    SCOPED_TRACE(target);
    plant("briskole.his", target);
    ProcessResult r = board.run();
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat info {};
    // stat would follow a link that was still there and report the regular file behind it.
    ASSERT_EQ(lstat(board.file("briskole.his").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(board.read("briskole.his").find("ROOT ONLY"), std::string::npos);
    EXPECT_EQ(board.dir().listing("secret"), "private");
    EXPECT_NE(board.read("text/lastten.asc").find("JOHN Q PUBLIC"), std::string::npos);
  }
}

// Root makes both files here, yet they must go to the directory's owner, or the BBS's account
// could not use them in its own runs.
TEST_F(ForeignUsersAsRoot, ACreatedLastCallersFileBelongsToTheBoard) {
  unlink(board.file("LASTON.DAT").c_str());
  ProcessResult r = board.run();
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat info {};
  ASSERT_EQ(stat(board.file("LASTON.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kBbs);
  EXPECT_EQ(info.st_gid, kBbs);
  ASSERT_EQ(stat(board.file(".briskole.lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kBbs);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ForeignUsersAsRoot, AReaderHoldingTheSettingsFilesLockHoldsNoRunBack) {
  // The stranger needs to pass through the directory and to read the settings; a shared lock asks
  // for no more than that.
  chmod(board.path().c_str(), 0755);
  chmod(board.file("briskole.cfg").c_str(), 0644);
  RunningProcess reader({"sh", "-c", asUser(kStranger, "flock -s briskole.cfg sh -c 'echo held; sleep 5'")},
                        {.dir = board.path()});
  ASSERT_EQ(reader.nextLine(), "out: held");
  auto began = Clock::now();
  ProcessResult r = board.run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(Clock::now() - began, 2s);
  // Nor can the stranger open the lock file itself.
  ProcessResult take = runProcess({"sh", "-c", asUser(kStranger, "flock -n .briskole.lock true")}, {.dir = board.path()});
  // The run above has ended and holds no lock, so the failure comes from the lock file's mode 0600
  // and its owner.
  EXPECT_NE(take.status, 0);
}

TEST_F(ForeignUsersAsRoot, AHolderOfTheLockForElevenSecondsFailsTheRunAtTen) {
  // Without a file there, flock would create one itself, with an owner and mode of its own making.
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
  // The lower bound leaves 0.1 s for the clocks. The upper one lies below the 11 s of the holder,
  // so the run gave up by itself and did not get the lock at the holder's end.
  EXPECT_GE(waited, 9900ms);
  EXPECT_LT(waited, 10900ms);
}

TEST_F(ForeignUsersAsRoot, TheConfigurationWaitsForTheLock) {
  ASSERT_EQ(board.run().status, 0);
  RunningProcess holder({"flock", ".briskole.lock", "sh", "-c", "echo held; sleep 1"}, {.dir = board.path()});
  ASSERT_EQ(holder.nextLine(), "out: held");
  auto began = Clock::now();
  ProcessResult r = board.run({"CONFIG"}, "New BBS\n" + board.path() + "\ntext/lastcall\ny\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The holder's second starts a little before the clock is read, so slightly less than 1 s may be
  // measured.
  EXPECT_GE(Clock::now() - began, 900ms);
  // Nine characters are the seven of "New BBS" and the CR LF that ends a line of the settings.
  EXPECT_EQ(board.read("briskole.cfg").substr(0, 9), "New BBS\r\n");
}

}  // namespace
}  // namespace briskole
