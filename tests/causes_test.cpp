// Every failure a sysop is likely to meet first: the exit status, the
// stage's fixed line, and under it a cause that names the file and the
// system's reason and, where running CONFIG would not mend it, what does.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/board.h"
#include "support/jam_area.h"
#include "support/text.h"

namespace briskole {
namespace {

using namespace briskole::testing;

using namespace std::string_literals;

const char kSettings[] = "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n";
// The directory nowhere is not created by the cases, so opening the last-callers file fails on its
// directory.
const char kElsewhere[] = "My BBS\r\nnowhere/LASTON.DAT\r\ntext/lastcall\r\ny\r\n";
// Adds a fifth line for the list. Its directory lists is made only by the cases that need it.
const char kWithList[] = "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\nlist=lists/lastten\r\n";
constexpr uid_t kOtherUser = 65534;  // nobody: permissions bind it, as they do not bind root

// How the system names the account `uid` (as a cause names it).
std::string accountName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : "uid " + std::to_string(uid);
}

struct Case {
  const char* name;
  std::function<void(const TempDir&)> setup;
  std::vector<std::string> args;
  int status;
  std::string lines;  // standard error; {board} stands for the board's directory
  bool asOtherUser = false;  // needs permissions that bind
  bool fullDisk = false;     // text/ is a full file system of its own
  const char* readOnly = nullptr;  // a directory mounted read-only, as a unit's sandbox mounts it
  bool underJournal = false;  // JOURNAL_STREAM names standard error, as a unit sets it
};

const std::string kConfigAnswers = "My BBS\n.\ntext/lastcall\ny\n";

// Runs the case's program in a fresh board and checks its status and
// standard error. A run as another user starts a copy of the program in the
// board, since that user may not reach the build tree.
void expectCause(const Case& c) {
  SCOPED_TRACE(c.name);
  Board board;
  board.withSettings().withLastCallers("");
  const TempDir& dir = board.dir();
  std::vector<std::string> argv;
  std::vector<std::string> command = briskoleCommand();
  if (c.asOtherUser) {
    command = briskoleCommandCopiedTo(dir.path());
    chmod(dir.path().c_str(), 0755);
    for (const char* file : {"", "/briskole.cfg", "/LASTON.DAT", "/text"}) {
      ASSERT_EQ(chown((dir.path() + file).c_str(), kOtherUser, kOtherUser), 0);
    }
    argv = asUser(kOtherUser, {});
  }
  c.setup(dir);
  command.insert(command.end(), c.args.begin(), c.args.end());
  // Shell commands before the program; one that mounts does so in a mount
  // namespace of its own (and a control group namespace, which names no unit).
  std::string first;
  if (c.fullDisk) first += "mount -t tmpfs -o size=4k tmpfs text && { head -c 8192 /dev/zero > text/fill; } 2>/dev/null; ";
  if (c.readOnly != nullptr) {
    first += "mount --bind " + std::string(c.readOnly) + " " + c.readOnly + " && mount -o remount,bind,ro " + c.readOnly + " && ";
  }
  if (c.underJournal) first += "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/2) && export JOURNAL_STREAM && ";
  if (!first.empty()) {
    std::string program;
    for (const std::string& word : command) program += " " + shellQuote(word);
    if (c.fullDisk || c.readOnly != nullptr) argv.insert(argv.end(), {"unshare", "-m", "-C"});
    argv.insert(argv.end(), {"sh", "-c", first + "exec" + program});
  } else {
    argv.insert(argv.end(), command.begin(), command.end());
  }
  ProcessResult r = runProcess(argv, ProcessOptions{.dir = dir.path(), .input = c.args.empty() ? "" : kConfigAnswers,
                                                    .closedInput = c.args.empty()});
  EXPECT_EQ(r.status, c.status) << r.err;
  // "{board}" stands for the board's directory from the root.
  EXPECT_EQ(r.err, replacedAll(c.lines, "{board}", std::filesystem::canonical(dir.path()).string()));
  chmod(dir.path().c_str(), 0700);
  chmod(dir.file("text").c_str(), 0700);
}

// Failures any user meets.
TEST(Causes, EachFailureSaysWhatFailedAndWhy) {
  const Case cases[] = {
      {"no briskole.cfg", [](const TempDir& d) { unlink(d.file("briskole.cfg").c_str()); }, {}, 2,
       "Can't find BRISKOLE.CFG in the current directory!\nbriskole: briskole.cfg: No such file or directory\n"},
      // A service's journal does not say which directory it runs in.
      {"no briskole.cfg, under a unit", [](const TempDir& d) { unlink(d.file("briskole.cfg").c_str()); }, {}, 2,
       "Can't find BRISKOLE.CFG in the current directory!\nbriskole: {board}/briskole.cfg: No such file or directory\n",
       false, false, nullptr, true},
      {"briskole.cfg a directory",
       [](const TempDir& d) {
         unlink(d.file("briskole.cfg").c_str());
         d.makeDir("briskole.cfg");
       },
       {}, 2, "Can't find BRISKOLE.CFG in the current directory!\nbriskole: briskole.cfg: Is a directory\n"},
      {"LASTON.DAT a directory",
       [](const TempDir& d) {
         unlink(d.file("LASTON.DAT").c_str());
         d.makeDir("LASTON.DAT");
       },
       {}, 3, "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: LASTON.DAT: Is a directory\n"},
      {"last-callers directory missing", [](const TempDir& d) { d.write("briskole.cfg", kElsewhere); }, {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: nowhere/LASTON.DAT: No such file or "
       "directory (create the directory nowhere, or give CONFIG the BBS's own path)\n"},
      {"a bad setting of briskole's own", [](const TempDir& d) { d.write("briskole.cfg", kSettings + "lst=x\r\n"s); },
       {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: briskole.cfg: line 5: unknown setting "
       "\"lst\" (edit line 5; CONFIG keeps it)\n"},
      {"bulletin directory missing", [](const TempDir& d) { rmdir(d.file("text").c_str()); }, {}, 4,
       "Can't find the path to your output files....\nbriskole: text/lastcall.rip: No such file or directory "
       "(create the directory text)\n"},
      // Causes quote at most 200 bytes of what a file holds.
      {"a huge line in briskole.cfg",
       [](const TempDir& d) { d.write("briskole.cfg", settingsFile() + std::string(65000, 'x') + "\r\n"); }, {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: briskole.cfg: line 5: \"" +
           std::string(200, 'x') + "...\" (65000 bytes) is not name=value (edit line 5; CONFIG keeps it)\n"},
      {"a huge last-callers path",
       [](const TempDir& d) {
         d.write("briskole.cfg", "My BBS\r\n" + std::string(5000, 'L') + "\r\ntext/lastcall\r\ny\r\n");
       },
       {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: " + std::string(200, 'L') +
           "... (5000 bytes): File name too long\n"},
      {"bulletin directory a file",
       [](const TempDir& d) {
         rmdir(d.file("text").c_str());
         d.write("text", "");
       },
       {}, 4,
       "Can't find the path to your output files....\nbriskole: text/lastcall.rip: Not a directory (text is not a "
       "directory: move it away, or choose another path)\n"},
      {"list directory missing", [](const TempDir& d) { d.write("briskole.cfg", kWithList); }, {}, 4,
       "Can't find the path to your output files....\nbriskole: lists/lastten.rip: No such file or directory "
       "(create the directory lists)\n"},
  };
  for (const Case& c : cases) expectCause(c);
}

// Failures that need permissions that bind (root binds none, so the run is
// made as another user) or a full disk of its own (a mount).
TEST(CausesAsRoot, EachFailureSaysWhatFailedAndWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user or to mount a full disk";
  const Case cases[] = {
      {"briskole.cfg unreadable", [](const TempDir& d) { chmod(d.file("briskole.cfg").c_str(), 0); }, {}, 2,
       "Can't find BRISKOLE.CFG in the current directory!\nbriskole: briskole.cfg: Permission denied\n", true},
      {"LASTON.DAT unreadable", [](const TempDir& d) { chmod(d.file("LASTON.DAT").c_str(), 0); }, {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: LASTON.DAT: Permission denied\n",
       true},
      {"bulletin directory read-only", [](const TempDir& d) { chmod(d.file("text").c_str(), 0555); }, {}, 4,
       "Can't find the path to your output files....\nbriskole: text/lastcall.rip: Permission denied (let the user "
       "that runs briskole create files in text)\n",
       true},
      {"list directory read-only",
       [](const TempDir& d) {
         d.write("briskole.cfg", kWithList);
         d.makeDir("lists");
         chmod(d.file("lists").c_str(), 0555);
       },
       {}, 4,
       "Can't find the path to your output files....\nbriskole: lists/lastten.rip: Permission denied (let the user "
       "that runs briskole create files in lists)\n",
       true},
      {"the lock file can not be made", [](const TempDir& d) { chmod(d.path().c_str(), 0555); }, {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: .briskole.lock: Permission denied (the "
       "account nobody may not create files in {board}: make the lock file once for it with: install -m 600 -o nobody "
       "/dev/null {board}/.briskole.lock)\n",
       true},
      {"the lock file is the directory owner's, and not for this account to open",
       [](const TempDir& d) {
         d.write(".briskole.lock", "");
         for (const char* theirs : {"", "/.briskole.lock"}) ASSERT_EQ(chown((d.path() + theirs).c_str(), 1, 1), 0);
         chmod(d.file(".briskole.lock").c_str(), 0600);
       },
       {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: .briskole.lock: belongs to " +
           accountName(1) + " (mode 0600) (run briskole as " + accountName(1) +
           ", or remove the file to let this account own it)\n",
       true},
      {"the lock file is a stranger's",
       [](const TempDir& d) {
         d.write(".briskole.lock", "");
         ASSERT_EQ(chown(d.file(".briskole.lock").c_str(), 1, 1), 0);
         chmod(d.file(".briskole.lock").c_str(), 0644);
       },
       {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: .briskole.lock: belongs to " +
           accountName(1) +
           " (mode 0644), not to this account, root or the directory's owner (remove the file to let this account "
           "own it)\n",
       true},
      {"the lock file may be written by others",
       [](const TempDir& d) {
         d.write(".briskole.lock", "");
         ASSERT_EQ(chown(d.file(".briskole.lock").c_str(), kOtherUser, kOtherUser), 0);
         chmod(d.file(".briskole.lock").c_str(), 0666);
       },
       {}, 3,
       "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: .briskole.lock: belongs to nobody (mode "
       "0666), and others may write it (remove the file to let this account own it)\n",
       true},
      {"history can not be written",
       [](const TempDir& d) {
         d.write("briskole.cfg", kWithList);
         d.write(".briskole.lock", "");
         d.makeDir("lists");
         for (const char* mine : {".briskole.lock", "lists"}) {
           ASSERT_EQ(chown(d.file(mine).c_str(), kOtherUser, kOtherUser), 0);
         }
         d.write("LASTON.DAT", "\x01" + std::string(91, '\0'));  // caller 1: a new one for the history
         chmod(d.path().c_str(), 0555);
       },
       {}, 4,
       "Can't find the path to your output files....\nbriskole: briskole.his: Permission denied (let the user "
       "that runs briskole create files in the current directory)\n",
       true},
      {"bulletin directory on a read-only mount", [](const TempDir&) {}, {}, 4,
       "Can't find the path to your output files....\nbriskole: text/lastcall.rip: Read-only file system (text is on a "
       "file system mounted read-only: mount it writable, or choose another path)\n",
       false, false, "text"},
      // A unit's sandbox: the user may write there, and its permissions say so.
      {"bulletin directory outside a unit's ReadWritePaths=", [](const TempDir&) {}, {}, 4,
       "Can't find the path to your output files....\nbriskole: text/lastcall.rip: Read-only file system (the service "
       "may not write {board}/text: add it to ReadWritePaths= with `systemctl edit <the unit>`, then restart)\n",
       false, false, "text", true},
      {"InterBBS area outside a unit's ReadWritePaths=",
       [](const TempDir& d) {
         d.write("briskole.cfg", kSettings + "ilcarea=echo/ilc\r\nilcaddress=21:1/100\r\nilcpost=yes\r\n"s);
         d.makeDir("echo");
         makeJamArea(d.file("echo/ilc"));
         d.write("LASTON.DAT", "\x01" + std::string(91, '\0'));  // caller 1: a new one to post
       },
       {}, 0,
       "briskole: the caller was not posted to the InterBBS area: echo/ilc.jhr: Read-only file system (the service "
       "may not write {board}/echo: add it to ReadWritePaths= with `systemctl edit <the unit>`, then restart)\n",
       false, false, "echo", true},
      // A drop-box the board may put packets into, but not look into.
      {"an inbound the runner may not read",
       [](const TempDir& d) {
         d.write("briskole.cfg", kSettings +
                                     "ilcarea=echo/ilc\r\nilcaddress=21:1/100.1\r\nilcpost=yes\r\nilcpkt=inbound\r\n"
                                     "ilcpktto=21:1/100\r\nilcpkttag=FSX_DAT\r\n"s);
         d.makeDir("echo");
         makeJamArea(d.file("echo/ilc"));
         d.makeDir("inbound");
         chmod(d.file("inbound").c_str(), 0733);
         d.write("LASTON.DAT", "\x01" + std::string(91, '\0'));  // caller 1: a new one to post
       },
       {}, 0,
       "briskole: the caller was not posted to the InterBBS area: inbound: Permission denied (let the user that runs "
       "briskole read inbound, where a run looks for its packets still waiting)\n",
       true},
      {"bulletin directory full", [](const TempDir&) {}, {}, 4,
       "Can't find the path to your output files....\nbriskole: text/lastcall.rip: No space left on device\n",
       false, true},
      {"briskole.cfg can not be written", [](const TempDir& d) { chmod(d.path().c_str(), 0555); }, {"CONFIG"}, 5,
       "Can't write BRISKOLE.CFG in the current directory!\nbriskole: .briskole.lock: Permission denied (the account "
       "nobody may not create files in {board}: make the lock file once for it with: install -m 600 -o nobody "
       "/dev/null {board}/.briskole.lock)\n",
       true},
  };
  for (const Case& c : cases) expectCause(c);
}

// Ten seconds of waiting: a test of its own, so that it runs beside the rest.
TEST(Causes, ALockHeldTooLongSaysWhatToDo) {
  if (windowsProgram()) GTEST_SKIP() << "the lock is a POSIX flock here";
  Board board;
  board.withSettings().withLastCallers("");
  // Takes the lock on the file the program itself uses. An flock belongs to the open file, so the
  // program, opening it anew, has to wait for this process.
  int held = open(board.file(".briskole.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ProcessResult r = board.run();
  // Closing the descriptor gives up the lock. It must stay open until the run has returned, or the
  // program would get the lock and succeed.
  close(held);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "Please run BRISKOLE CONFIG, you config file is corrupt/old\nbriskole: .briskole.lock: another run "
                   "of briskole holds its lock (waited 10 s) (let that run end, or stop it)\n");
  // No bulletin may be written by a run that did not get the lock.
  EXPECT_EQ(board.textListing(), "");
}

// Writes to /dev/full fail as on a full disk, so only the program's messages are lost. The status
// must differ from the 4 of a bulletin failure, and the three bulletins must still be there.
TEST(Causes, AFullStandardOutputIsNotABulletinFailure) {
  Board board;
  board.withSettings().withLastCallers("");
  const TempDir& dir = board.dir();
  // A shell is needed for the redirection; standard error is not redirected and can still be
  // compared.
  ProcessResult r = runProcess({"sh", "-c", briskoleShellCommand() + " > /dev/full"},
                               ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(r.status, 74);
  EXPECT_EQ(r.err, "briskole: standard output: No space left on device\n");
  EXPECT_EQ(runProcess({"ls", dir.file("text")}, {}).out, "lastcall.ans\nlastcall.asc\nlastcall.rip\n");
}

}  // namespace
}  // namespace briskole
