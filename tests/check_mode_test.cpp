// briskole CHECK on a board in a temporary directory: a good board passes,
// each fault gives its failing line and status 1, and no run of it changes
// a file, creates one or leaves one behind.

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "support/golden.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

constexpr uid_t kOtherUser = 65534;  // nobody

const char kFour[] = "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n";

// The example board: a list, a history and one caller.
void goodBoard(const TempDir& dir) {
  dir.write("briskole.cfg", std::string(kFour) + "list=lists/lastten\r\nhide=The Sysop\r\n");
  dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
  dir.write("briskole.his", readSourceFile("examples/board/briskole.his"));
  dir.makeDir("text");
  dir.makeDir("lists");
  dir.write("text/lastcall.rip", "old");
}

// Every name under the board with its type and modification time.
std::string snapshot(const TempDir& dir) {
  return shell("cd " + shellQuote(dir.path()) + " && find . -printf '%p %y %T@\\n' | sort");
}

struct Case {
  const char* row;
  std::function<void(const TempDir&)> fault;
  std::string failing;  // the first failing line; empty for none
  std::string shown{};  // a line the output holds as well
};

void expectCheck(const Case& c) {
  TempDir dir;
  goodBoard(dir);
  c.fault(dir);
  std::string before = snapshot(dir);
  ProcessResult r = runBriskole({"CHECK"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(r.status, c.failing.empty() ? 0 : 1);
  EXPECT_EQ(r.err, "");
  std::size_t fail = r.out.find("FAIL ");
  std::string first = fail == std::string::npos ? "" : r.out.substr(fail, r.out.find('\n', fail) - fail);
  EXPECT_EQ(first, c.failing) << r.out;
  if (!c.shown.empty()) EXPECT_NE(r.out.find("\n" + c.shown + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(snapshot(dir), before);
}

TEST(Check, AGoodBoardAndEachFault) {
  std::string record = readSourceFile("examples/board/LASTON.DAT");
  std::string badSpeed = record;
  badSpeed.replace(74, 6, std::string("\x04" "9E99\0", 6));
  const Case cases[] = {
      {"a good board", [](const TempDir&) {}, ""},
      {"no briskole.cfg", [](const TempDir& d) { unlink(d.file("briskole.cfg").c_str()); },
       "FAIL briskole.cfg: No such file or directory (run briskole CONFIG here, in the board's directory)"},
      {"three settings", [](const TempDir& d) { d.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\n"); },
       "FAIL briskole.cfg: the file ends before the fourth setting"},
      {"a bad setting of briskole's own",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "list=lists/lastten\r\nlst=x\r\n"); },
       "FAIL briskole.cfg: line 6: unknown setting \"lst\" (edit line 6; CONFIG keeps it)"},
      {"the list named as the bulletins",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "list=text/lastcall\r\n"); },
       "FAIL list: the bulletins' own name text/lastcall (edit the list= line; CONFIG keeps it)"},
      {"no bulletin name", [](const TempDir& d) { d.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\ntext/\r\ny\r\n"); },
       "FAIL bulletins: the name ends in \"/\" (run briskole CONFIG)"},
      {"no LASTON.DAT, which is not created", [](const TempDir& d) { unlink(d.file("LASTON.DAT").c_str()); },
       "FAIL LASTON.DAT: not there; a run would create it empty (check that the path is the BBS's own, or give "
       "CONFIG the right one)"},
      {"the last-callers directory missing",
       [](const TempDir& d) { d.write("briskole.cfg", "My BBS\r\nbbs/LASTON.DAT\r\ntext/lastcall\r\ny\r\n"); },
       "FAIL bbs/LASTON.DAT: the directory bbs does not exist (create it, or give CONFIG the BBS's own path)"},
      {"LASTON.DAT a FIFO, not waited on",
       [](const TempDir& d) {
         unlink(d.file("LASTON.DAT").c_str());
         mkfifo(d.file("LASTON.DAT").c_str(), 0600);
       },
       "FAIL LASTON.DAT: not a regular file (a FIFO)"},
      {"LASTON.DAT not whole records", [](const TempDir& d) { d.write("LASTON.DAT", std::string(100, '\0')); },
       "FAIL LASTON.DAT: a regular file, readable, 100 bytes, not a whole number of 92-byte records (check that it "
       "is the BBS's own last-callers file)"},
      {"a speed too large", [&](const TempDir& d) { d.write("LASTON.DAT", badSpeed); },
       "FAIL LASTON.DAT: the speed \"9E99\" is too large"},
      {"the bulletin directory missing", [](const TempDir& d) { shell("rm -r " + shellQuote(d.file("text"))); },
       "FAIL bulletin directory text: create the directory text"},
      {"a bulletin that is a directory", [](const TempDir& d) { d.makeDir("text/lastcall.ans"); },
       "FAIL text/lastcall.ans: a directory, which a run can not replace (move it away)"},
      {"a bulletin that is a FIFO", [](const TempDir& d) { mkfifo(d.file("text/lastcall.asc").c_str(), 0600); },
       "FAIL text/lastcall.asc: not a regular file (move it away; a run would put a file in its place)"},
      {"a bulletin that is the user's own link", [](const TempDir& d) {
         ASSERT_EQ(symlink("../lists/shown.ans", d.file("text/lastcall.ans").c_str()), 0);
       }, ""},
      {"the list directory missing", [](const TempDir& d) { rmdir(d.file("lists").c_str()); },
       "FAIL list directory lists: create the directory lists"},
      {"a damaged history",
       [](const TempDir& d) { d.write("briskole.his", readSourceFile("examples/board/briskole.his") + "12345"); },
       "FAIL briskole.his: 12 whole records (of the first layout: the next run that writes converts it), then 5 damaged bytes (the next run keeps the whole records and drops "
       "the rest)"},
      {"art with another BBS's code and a typing error",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "art=art/last\r\n");
         d.makeDir("art");
         d.write("art/last.ans", "@NAME:>20@ @CLS@ @NMAE@ @CLS@ @DATE@ @SEEN:8@ user@example.org");
       },
       "", "ok   art/last.ans: a template with 6 codes; kept as they stand: @CLS@ @NMAE@"},
      {"art whose directory is missing",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "art=art/last\r\n"); },
       "FAIL art/last.rip: the art's directory does not exist (edit the art= line, or mend the file; CONFIG keeps "
       "it)"},
      {"a feed whose directory is missing",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "json=web/callers.json\r\n"); },
       "FAIL JSON feed directory web: create the directory web", "ok   web/callers.json: not there yet"},
      {"an InterBBS area that is not there",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "ilcarea=msgbase/fsx\r\nilcaddress=21:1/100\r\nilcpost=yes\r\n");
       },
       "FAIL InterBBS area msgbase/fsx: msgbase/fsx.jhr: no such file: the echo area does not exist (the tosser's "
       "configuration creates it)",
       "ok   history directory (the current directory): there, and files may be created in it"},
      {"a list template too large",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "list=lists/lastten\r\nlistart=art/ten\r\n");
         d.makeDir("art");
         d.write("art/ten.mid.asc", std::string(64 * 1024 + 1, 'x'));
       },
       "FAIL art/ten.mid.asc: larger than 64 KiB (edit the listart= line, or mend the file; CONFIG keeps it)",
       "ok   art/ten.top.asc: no template; the list starts with the middle"},
  };
  if (windowsProgram()) GTEST_SKIP() << "FIFOs and the link rule are POSIX's";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    expectCheck(c);
  }
}

// As a unit's ExecStartPre= runs it: the FAIL lines alone, for the journal.
TEST(Check, QuietSaysOnlyWhatFails) {
  struct Case {
    const char* row;
    std::function<void(const TempDir&)> fault;
    int status;
    std::string err;
  } cases[] = {
      {"a good board", [](const TempDir&) {}, 0, ""},
      {"two faults", [](const TempDir& d) { shell("rm -r " + shellQuote(d.file("text")) + " " + shellQuote(d.file("lists"))); },
       1, "FAIL bulletin directory text: create the directory text\nFAIL list directory lists: create the directory lists\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TempDir dir;
    goodBoard(dir);
    c.fault(dir);
    ProcessResult r = runBriskole({"CHECK", "-q"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(CheckAsRoot, ALinkOfAnotherUserAtABulletin) {
  if (windowsProgram()) GTEST_SKIP() << "the link rule is POSIX's";
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  expectCheck({"a link of another user at a bulletin",
               [](const TempDir& d) {
                 ASSERT_EQ(symlink("/etc/passwd", d.file("text/lastcall.ans").c_str()), 0);
                 ASSERT_EQ(lchown(d.file("text/lastcall.ans").c_str(), kOtherUser, kOtherUser), 0);
               },
               "FAIL text/lastcall.ans: a link of another user, which a run replaces instead of following (remove "
               "it, or let the user that runs briskole own it)"});
}

}  // namespace
}  // namespace briskole
