// briskole CHECK on a board in a temporary directory: its lines, a run's
// steps, up to the failure that would stop a run; and, over many broken
// boards, run as root and as the BBS's account, CHECK failing exactly
// where the run fails, naming the same cause, and changing nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/board.h"
#include "support/golden.h"
#include "support/jam_area.h"
#include "support/process.h"
#include "support/record.h"
#include "support/running_process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Files are given to both ids by number. They must differ from each other and from 0: the board
// runs as kBbs or as root, and a link or file given to kStranger has to belong to neither runner.
constexpr uid_t kBbs = 64541;       // owns the board, as the README sets it up
constexpr uid_t kStranger = 64542;  // another account of the machine

const char kFour[] = "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\ny\r\n";

// Every name under `dir` with its type, owner, mode and modification time.
std::string snapshot(const std::string& dir) {
  // Contents are not compared, but a rewrite shows in the modification time (%T@ has fractions of
  // a second), and a file made, renamed or removed shows in its directory's time, "." included.
  // Access times are left out, so reading counts as no change. The sort is needed because find
  // lists names in directory order, which may differ between two calls.
  return shell("cd " + shellQuote(dir) + " && find . -printf '%p %y %U %m %T@\\n' | sort");
}

// The first FAIL line of CHECK's output, "" when there is none.
std::string failLine(const std::string& out) {
  // When the last line has no newline, find gives npos and the length becomes huge; substr then
  // stops at the end of the text, so the line still comes back whole.
  std::size_t fail = out.find("FAIL ");
  return fail == std::string::npos ? "" : out.substr(fail, out.find('\n', fail) - fail);
}

// The example board: a list, a history and one caller.
void goodBoard(const TempDir& dir) {
  dir.write("briskole.cfg", std::string(kFour) + "list=lists/lastten\r\nhide=The Sysop\r\n");
  dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
  dir.write("briskole.his", readSourceFile("examples/board/briskole.his"));
  dir.makeDir("text");
  dir.makeDir("lists");
  // One bulletin exists and the others do not, and lists/ starts empty, so a good board covers
  // both an output to replace and outputs that are "not there yet".
  dir.write("text/lastcall.rip", "old");
}

// Posts as packets into inbound, the password masked in CHECK's lines.
const char kPacketSettings[] =
    "ilcarea=msgbase/fsx\r\nilcaddress=21:1/100.1\r\nilcpost=yes\r\nilcpkt=inbound\r\nilcpktto=21:1/100\r\n"
    "ilcpktpassword=pktpw\r\nilcpkttag=FSX_DAT\r\n";

// A row starts from goodBoard and breaks one thing. `failing` also decides the exit status: empty
// means CHECK must end with 0, even where `shown` is a warn line, and any text means 1.
struct Case {
  const char* row;
  std::function<void(const TempDir&)> fault;
  std::string failing;  // the FAIL line; empty for none
  std::string shown{};  // a line the output holds as well
};

// Runs CHECK on a fresh goodBoard with the row's fault and compares status, both output streams
// and the directory's state. Rows do not affect each other, as each has a temporary directory of
// its own.
void expectCheck(const Case& c) {
  TempDir dir;
  goodBoard(dir);
  c.fault(dir);
  // Taken after the fault, so that the row's own changes to the board are not counted as CHECK's.
  std::string before = snapshot(dir.path());
  ProcessResult r = runBriskole({"CHECK"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(r.status, c.failing.empty() ? 0 : 1);
  // Without -q the FAIL and warn lines belong to standard output, so standard error stays empty
  // even on a failure.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(failLine(r.out), c.failing) << r.out;
  // A run stops at its first failure, and so does CHECK.
  if (!c.failing.empty()) {
    // The output must end with the FAIL line and its newline. failLine takes the first such line,
    // so the two checks together also show that no other line follows the failure.
    EXPECT_EQ(r.out.substr(r.out.size() - c.failing.size() - 1), c.failing + "\n");
  }
  if (!c.shown.empty()) {
    // The newlines on both sides make this match a whole line, not a part of one. The first line
    // of the output has no newline before it, so `shown` can not name that line.
    EXPECT_NE(r.out.find("\n" + c.shown + "\n"), std::string::npos) << r.out;
  }
  EXPECT_EQ(snapshot(dir.path()), before);
}

// A table of single faults, each run through expectCheck. Some rows pair a FAIL line with a
// `shown` line from an earlier step, which shows that CHECK got that far before it stopped.
TEST(Check, AGoodBoardAndEachFault) {
  std::string record = readSourceFile("examples/board/LASTON.DAT");
  std::string badSpeed = record;
  // Overwrites the six bytes of the speed field at offset 74: a length byte of 4, the text 9E99
  // and one filler byte. The literal is split because "\x049E99" would read on as a single hex
  // escape, and the explicit size of 6 keeps the NUL that a plain C string would drop.
  badSpeed.replace(74, 6, std::string("\x04" "9E99\0", 6));
  const Case cases[] = {
      {"a good board", [](const TempDir&) {}, "", "ok   lists/lastten.asc: not there yet; a run writes it"},
      {"no briskole.cfg", [](const TempDir& d) { unlink(d.file("briskole.cfg").c_str()); },
       "FAIL briskole.cfg: No such file or directory (run briskole CONFIG here, in the board's directory)"},
      {"three settings", [](const TempDir& d) { d.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\ntext/lastcall\r\n"); },
       "FAIL briskole.cfg: the file ends before the fourth setting"},
      {"a bad setting of briskole's own",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "list=lists/lastten\r\nlst=x\r\n"); },
       "FAIL briskole.cfg: line 6: unknown setting \"lst\" (edit line 6; CONFIG keeps it)"},
      {"the list named as the bulletins",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "list=text/lastcall\r\n"); },
       "FAIL briskole.cfg: the list \"text/lastcall.rip\" is the bulletin \"text/lastcall.rip\" (edit the list= "
       "line; CONFIG keeps it)"},
      {"no bulletin name", [](const TempDir& d) { d.write("briskole.cfg", "My BBS\r\nLASTON.DAT\r\ntext/\r\ny\r\n"); },
       "FAIL text/: the bulletin name is empty or ends in \"/\""},
      {"no LASTON.DAT, which is not created", [](const TempDir& d) { unlink(d.file("LASTON.DAT").c_str()); }, "",
       "warn LASTON.DAT: not there; a run creates it empty (check that the path is the BBS's own, or give CONFIG "
       "the right one)"},
      {"the last-callers directory missing",
       [](const TempDir& d) { d.write("briskole.cfg", "My BBS\r\nbbs/LASTON.DAT\r\ntext/lastcall\r\ny\r\n"); },
       "FAIL bbs/LASTON.DAT: No such file or directory (create the directory bbs, or give CONFIG the BBS's own "
       "path)"},
      {"LASTON.DAT a FIFO, not waited on",
       [](const TempDir& d) {
         // The name has to be free first, as mkfifo fails on an existing file. A plain open for
         // reading of a FIFO that nobody writes to blocks, so this row would hang instead of
         // failing if CHECK opened it that way.
         unlink(d.file("LASTON.DAT").c_str());
         mkfifo(d.file("LASTON.DAT").c_str(), 0600);
       },
       "FAIL LASTON.DAT: not a regular file (a FIFO)"},
      {"a label for the speed",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "speedlabel=14400 V.32bis|\r\n"); }, "",
       "ok   record 1: speed \"14400\", shown as \"V.32bis?\", its speedlabel="},
      {"LASTON.DAT not whole records", [](const TempDir& d) { d.write("LASTON.DAT", std::string(100, '\0')); }, "",
       "warn LASTON.DAT: a regular file, readable, 100 bytes, not a whole number of 92-byte records (check that it "
       "is the BBS's own last-callers file)"},
      {"a speed too large", [&](const TempDir& d) { d.write("LASTON.DAT", badSpeed); },
       "FAIL LASTON.DAT: the speed \"9E99\" is too large"},
      {"the bulletin directory missing", [](const TempDir& d) { shell("rm -r " + shellQuote(d.file("text"))); },
       "FAIL text/lastcall.rip: No such file or directory (create the directory text)"},
      {"a bulletin that is a directory", [](const TempDir& d) { d.makeDir("text/lastcall.ans"); },
       "FAIL text/lastcall.ans: Is a directory"},
      {"a bulletin that is a FIFO", [](const TempDir& d) { mkfifo(d.file("text/lastcall.asc").c_str(), 0600); }, "",
       "warn text/lastcall.asc: not a regular file, which a run puts a file in place of (move it away)"},
      {"a bulletin that is the user's own link",
       [](const TempDir& d) { ASSERT_EQ(symlink("../lists/shown.ans", d.file("text/lastcall.ans").c_str()), 0); },
       "", "ok   text/lastcall.ans (a link to ../lists/shown.ans, which is followed): not there yet; a run writes it"},
      {"the list directory missing", [](const TempDir& d) { rmdir(d.file("lists").c_str()); },
       "FAIL lists/lastten.rip: No such file or directory (create the directory lists)"},
      {"a damaged history",
       [](const TempDir& d) { d.write("briskole.his", readSourceFile("examples/board/briskole.his") + "12345"); }, "",
       "warn briskole.his was damaged (5 bytes after its last whole record); kept its 12 whole records"},
      {"art with another BBS's code and a typing error",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "art=art/last\r\n");
         d.makeDir("art");
         // The expected count of 6 takes NAME, CLS, NMAE, CLS, DATE and SEEN. @CLS@ is counted
         // twice but listed once among those kept, and the lone @ in the mail address makes no
         // code.
         d.write("art/last.ans", "@NAME:>20@ @CLS@ @NMAE@ @CLS@ @DATE@ @SEEN:8@ user@example.org");
       },
       "", "ok   art/last.ans: a template with 6 codes; kept as they stand: @CLS@ @NMAE@"},
      {"art with malformed codes, which a run writes as they stand",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "art=art/last\r\n");
         d.makeDir("art");
         // The row looks for the warning on @NAME:300@, whose width is beyond 255. The status must
         // stay 0, because a malformed code goes out as it stands and stops nothing.
         d.write("art/last.asc", "@NAME:08@ @NAME:0@ @NAME:300@ @NAME:=5@");
       },
       "",
       "warn art/last.asc: @NAME:300@ is no code (a width over 255) and goes out as it stands (a code's width is 1 "
       "to 255, after <, > or ^ and # for a number's digits alone: @NAME:>12@, @NUMBER:#7@)"},
      {"art whose directory is missing",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "art=art/last\r\n"); },
       "FAIL art/last.rip: the art's directory does not exist (edit the art= line, or mend the file; CONFIG keeps "
       "it)"},
      {"InterBBS art of the list's codes",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "ilcarea=echo/ilc\r\nilclist=text/ilc\r\nilcart=art/ilc\r\n");
         d.makeDir("art");
         d.makeDir("echo");
         makeJamArea(d.file("echo/ilc"));
         // @NAME@ is a code in the bulletins' art, where the earlier row does not list it as kept,
         // but not here: each kind of art has a set of codes of its own. It still counts towards
         // the 4.
         d.write("art/ilc.mid.asc", "@USER@ @BBSNAME@ @SYSTEM@ @NAME@");
       },
       "", "ok   art/ilc.mid.asc: a template with 4 codes; kept as they stand: @NAME@"},
      {"board directory art of the boards' codes",
       [](const TempDir& d) {
         d.write("briskole.cfg",
                 std::string(kFour) + "ilcarea=echo/ilc\r\nilcboards=text/boards\r\nilcboardsart=art/boards\r\n");
         d.makeDir("art");
         d.makeDir("echo");
         makeJamArea(d.file("echo/ilc"));
         // The other way round from the row above: @USER@, known to the InterBBS list's art, is
         // kept as it stands in the board directory's.
         d.write("art/boards.mid.ans", "@BBSNAME@ @CALLERS@ @ADDRESS@ @USER@");
       },
       "", "ok   art/boards.mid.ans: a template with 4 codes; kept as they stand: @USER@"},
      {"the board directory named as the list by another spelling",
       [](const TempDir& d) {
         // text/../lists/lastten and lists/lastten lead to the same files. None of those files
         // exists yet, so neither comparing the two names as text nor comparing existing files
         // would find the clash.
         d.write("briskole.cfg", std::string(kFour) +
                                     "list=lists/lastten\r\nilcarea=echo/ilc\r\nilcboards=text/../lists/lastten\r\n");
         d.makeDir("echo");
         makeJamArea(d.file("echo/ilc"));
       },
       "FAIL briskole.cfg: the board directory \"text/../lists/lastten.rip\" is the list \"lists/lastten.rip\" (edit "
       "the ilcboards= line; CONFIG keeps it)"},
      {"a feed whose directory is missing",
       [](const TempDir& d) { d.write("briskole.cfg", std::string(kFour) + "json=web/callers.json\r\n"); },
       "FAIL web/callers.json: No such file or directory (create the directory web)",
       "ok   briskole.his: 12 whole records (of the first layout: the next run that writes converts it)"},
      {"an InterBBS area that is not there, for posts only",
       [](const TempDir& d) {
         // Here the area serves posts alone, and its absence is a warning with status 0. The next
         // row names the same absent area for ilclist=, whose output can not be made without it,
         // and that is a FAIL.
         d.write("briskole.cfg", std::string(kFour) + "ilcarea=msgbase/fsx\r\nilcaddress=21:1/100\r\nilcpost=yes\r\n");
         d.makeDir("msgbase");
       },
       "",
       "warn a new caller would not be posted to the InterBBS area: msgbase/fsx.jhr: no such file: the echo area "
       "does not exist (the tosser's configuration creates it)"},
      {"an InterBBS area that is not there, for the list",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "ilcarea=msgbase/fsx\r\nilclist=text/ilc\r\n");
       },
       "FAIL msgbase/fsx.jhr: no such file: the echo area does not exist (the tosser's configuration creates it)"},
      {"the web page's font",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "html=text/lastcall.html\r\nhtmlfont=fonts/vga.woff2\r\n");
         d.makeDir("fonts");
         // The file holds 9 bytes, the size the expected line reports. It begins with the WOFF2
         // signature wOF2 and has no real font data after it, which is enough for CHECK to accept
         // it.
         d.write("fonts/vga.woff2", "wOF2 font");
       },
       "", "ok   fonts/vga.woff2: a WOFF2 font of 9 bytes, embedded in the web page"},
      {"a font for the web page that is no font",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "html=text/lastcall.html\r\nhtmlfont=vga.otf\r\n");
         // OTTO is the signature of an OpenType font with CFF outlines, so the file is a font by
         // its first bytes but neither of the two kinds accepted here.
         d.write("vga.otf", "OTTO font");
       },
       "FAIL vga.otf: neither a WOFF2 nor a TrueType font (edit the htmlfont= line, or mend the file; CONFIG keeps "
       "it)"},
      {"posting as a packet, whose MSGID follows the board's own in the area",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + kPacketSettings);
         unlink(d.file("briskole.his").c_str());  // the record's caller is new
         d.makeDir("msgbase");
         d.makeDir("inbound");
         makeJamArea(d.file("msgbase/fsx"));
         // Gives the area an earlier message whose origin address equals the board's ilcaddress,
         // 21:1/100.1. It is appended with 0xF0000000, and the MSGID expected for the new packet
         // ends in f0000001, one more; CHECK therefore has to read the area to get it.
         JamPost earlier = ilcJamPost(ilcBody({"Joe", "My BBS", "12/20/26", "09:41p", "Oslo", "Linux", "21:1/100.1"}));
         earlier.originAddress = "21:1/100.1";
         appendJamMessage(d.file("msgbase/fsx"), earlier, 0xF0000000);
       },
       "",
       "ok   InterBBS packet: a run drops caller 12345 \"JOHN Q PUBLIC\" into inbound (329 bytes, MSGID 21:1/100.1 "
       "f0000001)"},
      {"an inbound that is not there, for posts only",
       [](const TempDir& d) {
         // Sets up the area but not the inbound directory that kPacketSettings names. As with a
         // missing area for posts, this costs the post and not the run, so the row expects a
         // warning and status 0.
         d.write("briskole.cfg", std::string(kFour) + kPacketSettings);
         d.makeDir("msgbase");
         makeJamArea(d.file("msgbase/fsx"));
       },
       "",
       "warn a new caller would not be posted to the InterBBS area: inbound: No such file or directory (create the "
       "directory inbound)"},
      {"a list template too large",
       [](const TempDir& d) {
         d.write("briskole.cfg", std::string(kFour) + "list=lists/lastten\r\nlistart=art/ten\r\n");
         d.makeDir("art");
         // 65,537 bytes, one more than the 64 KiB allowed. The `shown` line about ten.top.asc must
         // appear as well, so the top part of the template is looked at before the middle.
         d.write("art/ten.mid.asc", std::string(64 * 1024 + 1, 'x'));
       },
       "FAIL art/ten.mid.asc: larger than 64 KiB (edit the listart= line, or mend the file; CONFIG keeps it)",
       "ok   art/ten.top.asc: no template; the list starts with the middle"},
  };
  // Skipping this late is harmless: building the table reads the example record but touches no
  // board, since the faults run inside expectCheck.
  if (windowsProgram()) GTEST_SKIP() << "FIFOs and the link rule are POSIX's";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    expectCheck(c);
  }
}

// Records of another layout are read as they stand, and a run on them
// succeeds: CHECK warns of each field that does not look like this one,
// in record 1 and in the last record, and its status stays 0.
TEST(Check, ARecordOfAnotherLayoutIsWarnedOfFieldByField) {
  // The ending shared by the expected warnings, so the rows spell out just the part that differs.
  const std::string kNotThisLayout = "; this does not look like the 92-byte LASTON.DAT layout";
  std::string bigEndian = recordBytes();
  // The caller number takes the first four bytes, low byte first. 12345 is 39 30 00 00 in hex;
  // reversed it is 00 00 30 39, which reads as 0x39300000, the 959447040 of the expected warning.
  std::reverse(bigEndian.begin(), bigEndian.begin() + 4);
  // Each number this row expects is a character of the sentence read as a field. "A li" is the
  // caller number 1768693825, the "s" after it a name length of 115, and the spaces at offsets 74
  // and 80 are the lengths 32 of speed and logon time. Changing a word of the text changes the
  // expected warnings.
  std::string text = "A list of callers typed by hand, one a line, newest first: JOHN, MARY, THE SYSOP ...\r\n";
  // Fills the 86 bytes up to one whole record, since a file of another size would get a warning
  // about its size as well. The last two dots are the new-user flag: 0x2E2E is 11822.
  text.resize(92, '.');
  struct Row {
    // `warnings` lists the expected texts in the order CHECK prints them, without "warn " in front
    // or kNotThisLayout behind.
    const char* row;
    std::string laston;
    std::vector<std::string> warnings;  // none: the output has no warn line
  } rows[] = {
      {"the example board", readSourceFile("examples/board/LASTON.DAT"), {}},
      {"the example board's dozen callers", readSourceFile("tests/golden/full-laston/LASTON.DAT"), {}},
      {"a name's length byte beyond its storage", recordBytes({.name = std::string(40, 'N')}),
       {"record 1: the name's length byte is 40, beyond its 36 bytes"}},
      {"a location's", recordBytes({.location = std::string(31, 'L')}),
       {"record 1: the location's length byte is 31, beyond its 30 bytes"}},
      {"a speed's", recordBytes({.speed = "144000"}), {"record 1: the speed's length byte is 6, beyond its 5 bytes"}},
      {"a logon time's", recordBytes({.time = "21:34:56Z"}),
       {"record 1: the logon time's length byte is 9, beyond its 8 bytes"}},
      {"a caller number written big-endian", bigEndian,
       {"record 1: the caller number is 959447040, outside 0 to 100,000,000"}},
      {"a negative caller number", recordBytes({.number = -1}),
       {"record 1: the caller number is -1, outside 0 to 100,000,000"}},
      {"a new-user flag of 256", recordBytes({.newUser = 256}),
       {"record 1: the new-user flag is 256, not 0, 1 or -1"}},
      {"a NUL inside a name", recordBytes({.name = std::string("JOHN\0Q", 6)}),
       {"record 1: the name holds the control byte 00h"}},
      {"an ESC inside a location", recordBytes({.location = "\x1b[2J"}),
       {"record 1: the location holds the control byte 1Bh"}},
      {"a logon time with no digit", recordBytes({.time = "Local"}), {"record 1: the logon time holds no digit"}},
      {"the last record", recordBytes() + recordBytes({.number = 200000000}),
       {"record 2: the caller number is 200000000, outside 0 to 100,000,000"}},
      {"a text file of the right size", text,
       {"record 1: the caller number is 1768693825, outside 0 to 100,000,000",
        "record 1: the name's length byte is 115, beyond its 36 bytes",
        "record 1: the location's length byte is 44, beyond its 30 bytes",
        "record 1: the speed's length byte is 32, beyond its 5 bytes",
        "record 1: the logon time's length byte is 32, beyond its 8 bytes",
        "record 1: the logon time holds the control byte 0Dh", "record 1: the logon time holds no digit",
        "record 1: the new-user flag is 11822, not 0, 1 or -1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    TempDir dir;
    goodBoard(dir);
    dir.write("LASTON.DAT", row.laston);
    ProcessResult r = runBriskole({"CHECK"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, 0) << r.out;
    std::string warned;
    // Collects the warn lines in order. The search goes on from inside the current line, not past
    // its end, because the newline that ends one warning is also the one that must come before the
    // next; starting after it would miss two warnings in a row.
    for (std::size_t at = r.out.find("warn "); at != std::string::npos; at = r.out.find("\nwarn ", at + 1)) {
      if (r.out[at] == '\n') ++at;
      warned += r.out.substr(at, r.out.find('\n', at) + 1 - at);
    }
    std::string want;
    for (const std::string& warning : row.warnings) want += "warn " + warning + kNotThisLayout + "\n";
    // Comparing the joined text checks the number and order of the warnings too. A row with no
    // warnings demands that the output has no warn line at all.
    EXPECT_EQ(warned, want) << r.out;
  }
}

// CHECK says which way round the file is: the number of records, record 1
// (the newest) and the last.
TEST(Check, TheRecordsOfLastonNewestFirst) {
  TempDir dir;
  goodBoard(dir);
  // Replaces goodBoard's single record with twelve, so that the newest and the oldest caller are
  // different records and a reading from the wrong end would show.
  dir.write("LASTON.DAT", readSourceFile("tests/golden/full-laston/LASTON.DAT"));
  ProcessResult r = runBriskole({"CHECK"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(r.status, 0);
  for (const char* line :
       {"ok   LASTON.DAT: 12 whole records of 92 bytes, the newest caller first: record 1 is the caller the bulletins "
        "show\n",
        "ok   record 1: name \"JOHN Q PUBLIC\"\n",
        "ok   record 12 (the oldest): name \"MARY SMITH\", location \"Ottawa, ON\", speed \"2400\", caller number "
        "12,334, logon time \"18:02\", new user no\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
}

// A run would wait for this lock, but CHECK is expected to report it and still end with 0.
TEST(Check, AHeldLockIsToldButIsNoFailure) {
  TempDir dir;
  goodBoard(dir);
  dir.write(".briskole.lock", "");
  // flock starts the shell once it has the lock, so the word "held" proves that the lock is taken.
  // The sleep then keeps it for 5 seconds, which must be longer than CHECK needs to reach its lock
  // step.
  RunningProcess holder({"flock", ".briskole.lock", "sh", "-c", "echo held; sleep 5"}, {.dir = dir.path()});
  // Waiting for this line comes before CHECK starts; without it CHECK might look before the lock
  // is taken and find it free.
  ASSERT_EQ(holder.nextLine(), "out: held");
  ProcessResult r = runBriskole({"CHECK"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nok   .briskole.lock: held by another run now, which a run waits for (up to 10 s)\n"),
            std::string::npos)
      << r.out;
}

// As a unit's ExecStartPre= runs it: the warn and FAIL lines alone, for the
// journal.
TEST(Check, QuietSaysOnlyWhatARunWouldTellOrFailOn) {
  // This local Case hides the one at namespace scope. It carries the status and the whole of
  // standard error, because with -q the lines move there and standard output must stay empty in
  // each row.
  struct Case {
    const char* row;
    std::function<void(const TempDir&)> fault;
    int status;
    std::string err;
  } cases[] = {
      {"a good board", [](const TempDir&) {}, 0, ""},
      {"no LASTON.DAT", [](const TempDir& d) { unlink(d.file("LASTON.DAT").c_str()); }, 0,
       "warn LASTON.DAT: not there; a run creates it empty (check that the path is the BBS's own, or give CONFIG the "
       "right one)\n"},
      {"two faults, of which a run meets the first",
       [](const TempDir& d) { shell("rm -r " + shellQuote(d.file("text")) + " " + shellQuote(d.file("lists"))); }, 1,
       "FAIL text/lastcall.rip: No such file or directory (create the directory text)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TempDir dir;
    goodBoard(dir);
    // In the last row both text and lists are gone, yet the expected output names
    // text/lastcall.rip alone: as a run does, CHECK -q stops at the first failure.
    c.fault(dir);
    ProcessResult r = runBriskole({"CHECK", "-q"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(CheckAsRoot, ALinkOfAnotherUserAtABulletinIsReplacedAsARunReplacesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  expectCheck({"a link of another user at a bulletin",
               [](const TempDir& d) {
                 ASSERT_EQ(symlink("/etc/passwd", d.file("text/lastcall.ans").c_str()), 0);
                 // lchown changes the link itself. chown would follow it and, as this test runs as
                 // root, give the machine's own /etc/passwd to kStranger.
                 ASSERT_EQ(lchown(d.file("text/lastcall.ans").c_str(), kStranger, kStranger), 0);
               },
               "",
               "warn text/lastcall.ans: a link of another user, which a run replaces instead of following (remove it, "
               "or let the user that runs briskole own it)"});
}

// A board of the BBS's account, as the README sets it up, that root and
// that account both run: a list, the feed, the sysop's art of every kind,
// the InterBBS area the board posts to and lists, and the web page with
// its font.
class BrokenBoard {
 public:
  enum class Runner { root, bbs };

  // Builds the board as root and then hands it over, so the order matters: a file made after the
  // chown below belongs to root. Faults that add files later give them an owner themselves where
  // the row depends on it.
  BrokenBoard() {
    board_.withSettings(kTestSettings,
                        "list=text/lastten\r\njson=web/callers.json\r\nart=art/last\r\nlistart=art/ten\r\n"
                        "ilcarea=echo/ilc\r\nilcaddress=21:1/100\r\nilcpost=yes\r\nilclist=text/ilc\r\n"
                        "ilcart=art/ilc\r\nhtml=web/index.html\r\nhtmlfont=fonts/vga.woff2\r\n")
        .withLastCallers(recordBytes());
    const TempDir& d = board_.dir();
    for (const char* dir : {"web", "art", "echo", "fonts"}) d.makeDir(dir);
    for (const char* file : {"art/last.ans", "art/ten.mid.asc", "art/ilc.mid.rip"}) d.write(file, "@NAME@ @USER@\r\n");
    d.write("fonts/vga.woff2", "wOF2 font");
    makeJamArea(d.file("echo/ilc"));
    // Has to follow the last file made in the board. The mode 0755 lets kBbs into the directory,
    // and root keeps elsewhere_ and bin_, which the chown does not reach.
    shell("chown -R " + std::to_string(kBbs) + ":" + std::to_string(kBbs) + " " + shellQuote(d.path()) +
          " && chmod 0755 " + shellQuote(d.path()));
    // Where a stranger's links lead and what only root may read.
    elsewhere_.makeDir("secret");
    elsewhere_.write("secret/private", "ROOT ONLY");
    chmod(elsewhere_.file("secret/private").c_str(), 0600);
    chmod(elsewhere_.path().c_str(), 0755);
    // The account may have no access to the build tree, so it gets a copy of the program in a
    // directory opened to it.
    command_ = briskoleCommandCopiedTo(bin_.path());
    chmod(bin_.path().c_str(), 0755);
  }

  const TempDir& dir() const { return board_.dir(); }
  // file("") is the board's directory itself, which several faults use to change its mode.
  std::string file(std::string_view name) const { return board_.file(name); }
  std::string elsewhere(std::string_view name) const { return elsewhere_.file(name); }
  // Writes the whole file anew, so the constructor's own settings are gone and the row has just
  // what it passes: settings("") leaves the four lines alone. The owner is set again so that the
  // file belongs to the board's account as before.
  void settings(const std::string& ownLines) const {
    dir().write("briskole.cfg", std::string(kFour) + ownLines);
    chown(file("briskole.cfg").c_str(), kBbs, kBbs);
  }
  // The program run by `runner` in the board; with `readOnly`, that
  // directory of the board is a read-only mount for the run.
  ProcessResult run(Runner runner, const std::vector<std::string>& args, const std::string& readOnly) const {
    std::vector<std::string> argv = command_;
    argv.insert(argv.end(), args.begin(), args.end());
    if (runner == Runner::bbs) argv = asUser(kBbs, argv);
    if (!readOnly.empty()) {
      // unshare -m keeps the mount private to this process, so it is gone afterwards and the test
      // itself never sees it. The directory is bound onto itself first because remount needs a
      // mount point. "$0" is the directory, relative to the board, and "$@" the command; exec
      // makes the program's status the one returned.
      std::vector<std::string> mount = {"unshare", "-m", "sh", "-c",
                                        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"",
                                        readOnly};
      argv.insert(argv.begin(), mount.begin(), mount.end());
    }
    return runProcess(argv, ProcessOptions{.dir = board_.path(), .closedInput = true});
  }

 private:
  Board board_;
  // A directory outside the board, so that it stays root's own and does not appear in the
  // snapshots of the board.
  TempDir elsewhere_;
  TempDir bin_;
  std::vector<std::string> command_;
};

// A link of a stranger at `name` in the board, to `target`.
void strangersLink(const BrokenBoard& b, const std::string& name, const std::string& target) {
  // rm -rf because the name may be a directory with files in it, as text and echo are in the rows
  // that use this; symlink fails while the name exists.
  shell("rm -rf " + shellQuote(b.file(name)));
  // A failed ASSERT returns from this helper alone; the caller goes on, with the failure recorded.
  ASSERT_EQ(symlink(target.c_str(), b.file(name).c_str()), 0);
  ASSERT_EQ(lchown(b.file(name).c_str(), kStranger, kStranger), 0);
}

// `name` in the board made a hard link to a file only root may read.
void rootsHardLink(const BrokenBoard& b, const std::string& name) {
  // The result is not checked because the name need not exist: a board that has not run yet may
  // have no lock file to remove.
  unlink(b.file(name).c_str());
  // A hard link has no owner of its own: the board's name now leads to root's 0600 file. The rows
  // expect a failure as root too, so it is not the permission bits that stop the run. Both
  // directories must be on one file system, or link fails and the ASSERT says so.
  ASSERT_EQ(link(b.elsewhere("secret/private").c_str(), b.file(name).c_str()), 0);
}

// Where the two statuses differ, as in 3 and 0, permission bits stop the account but not root;
// where they are equal, the fault stops both runners or neither. CHECK's own status is not listed,
// since it is 1 for a failing run whether that gives 3 or 4.
struct Broken {
  const char* row;
  std::function<void(const BrokenBoard&)> fault;
  int asBbs, asRoot;  // the run's status as the BBS's account and as root
  std::string readOnly{};  // a directory of the board mounted read-only
};

// Tries each fault with both runners, CHECK first and then a real run on the same board, and holds
// CHECK to the run: same outcome, same cause, nothing changed on the way.
TEST(CheckAsRoot, ARunFailsExactlyWhereCheckFailsOnEachBrokenBoard) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as the BBS's account and to mount";
  const Broken cases[] = {
      {"a good board", [](const BrokenBoard&) {}, 0, 0},
      {"a good board of the four settings alone", [](const BrokenBoard& b) { b.settings(""); }, 0, 0},
      {"templates missing in their directory",
       [](const BrokenBoard& b) { shell("rm " + shellQuote(b.file("art")) + "/*"); }, 0, 0},
      {"a lock file of another account, 0600",
       [](const BrokenBoard& b) {
         // Root could open this file whatever its mode, yet the row expects 3 for root as well: it
         // is the owner of the lock file that is refused.
         b.dir().write(".briskole.lock", "");
         chown(b.file(".briskole.lock").c_str(), kStranger, kStranger);
         chmod(b.file(".briskole.lock").c_str(), 0600);
       },
       3, 3},
      {"no lock file, in a board directory the runner may not write",
       [](const BrokenBoard& b) { chmod(b.file("").c_str(), 0555); }, 3, 0},
      {"LASTON.DAT missing, in a directory the runner may not write",
       [](const BrokenBoard& b) {
         unlink(b.file("LASTON.DAT").c_str());
         // The lock file is made ready and given to the account so that the run gets past the
         // lock. Without it the run would already fail there, with the same status 3, and the row
         // would no longer test the creation of LASTON.DAT.
         b.dir().write(".briskole.lock", "");
         chown(b.file(".briskole.lock").c_str(), kBbs, kBbs);
         chmod(b.file(".briskole.lock").c_str(), 0600);
         chmod(b.file("").c_str(), 0555);
       },
       3, 0},
      {"LASTON.DAT missing, which a run creates", [](const BrokenBoard& b) { unlink(b.file("LASTON.DAT").c_str()); },
       0, 0},
      {"LASTON.DAT unreadable", [](const BrokenBoard& b) { chmod(b.file("LASTON.DAT").c_str(), 0); }, 3, 0},
      {"another user's link at the bulletins' directory",
       [](const BrokenBoard& b) { strangersLink(b, "text", b.elsewhere("secret")); }, 4, 4},
      {"the list as the bulletins by another spelling, on the first run",
       [](const BrokenBoard& b) { b.settings("list=text/../text/lastcall\r\n"); }, 3, 3},
      {"the list as the bulletins by an absolute path, on the first run",
       [](const BrokenBoard& b) { b.settings("list=" + b.file("text/lastcall") + "\r\n"); }, 3, 3},
      {"the feed as LASTON.DAT", [](const BrokenBoard& b) { b.settings("json=LASTON.DAT\r\n"); }, 3, 3},
      {"the feed as a file of the InterBBS list",
       [](const BrokenBoard& b) { b.settings("json=text/ilc.asc\r\nilcarea=echo/ilc\r\nilclist=text/ilc\r\n"); }, 3,
       3},
      {"the bulletins named as their own templates", [](const BrokenBoard& b) { b.settings("art=text/lastcall\r\n"); },
       3, 3},
      {"a list template as the feed",
       [](const BrokenBoard& b) { b.settings("listart=art/ten\r\njson=art/ten.mid.asc\r\n"); }, 3, 3},
      {"the feed as a file of the InterBBS area",
       [](const BrokenBoard& b) {
         b.settings("json=echo/ilc.jdt\r\nilcarea=echo/ilc\r\nilcaddress=21:1/100\r\nilcpost=yes\r\n");
       },
       3, 3},
      {"the feed as the history, which a run keeps as it is",
       [](const BrokenBoard& b) {
         // The constructor makes no history, so a first run has to write one before the feed can
         // be pointed at it. The snapshot comes after the fault, so this run's changes are not
         // held against CHECK.
         ASSERT_EQ(b.run(BrokenBoard::Runner::bbs, {"-q"}, "").status, 0);
         b.settings("list=text/lastten\r\njson=briskole.his\r\n");
       },
       3, 3},
      {"a bulletin template unreadable", [](const BrokenBoard& b) { chmod(b.file("art/last.ans").c_str(), 0); }, 3, 0},
      {"a bulletin template's directory missing", [](const BrokenBoard& b) { b.settings("art=nowhere/last\r\n"); }, 3,
       3},
      {"a list template unreadable", [](const BrokenBoard& b) { chmod(b.file("art/ten.mid.asc").c_str(), 0); }, 3, 0},
      {"the page's font unreadable", [](const BrokenBoard& b) { chmod(b.file("fonts/vga.woff2").c_str(), 0); }, 3, 0},
      {"the page's font missing", [](const BrokenBoard& b) { unlink(b.file("fonts/vga.woff2").c_str()); }, 3, 3},
      {"a list template that is a directory",
       [](const BrokenBoard& b) { b.dir().makeDir("art/ten.top.rip"); }, 3, 3},
      {"an InterBBS template unreadable", [](const BrokenBoard& b) { chmod(b.file("art/ilc.mid.rip").c_str(), 0); },
       3, 0},
      {"an InterBBS template too large",
       [](const BrokenBoard& b) { b.dir().write("art/ilc.bot.ans", std::string(64 * 1024 + 1, 'x')); }, 3, 3},
      {"an InterBBS template's directory missing",
       [](const BrokenBoard& b) {
         b.settings("ilcarea=echo/ilc\r\nilclist=text/ilc\r\nilcart=nowhere/ilc\r\n");
       },
       3, 3},
      {"the bulletins' directory missing", [](const BrokenBoard& b) { rmdir(b.file("text").c_str()); }, 4, 4},
      {"the bulletins' directory read-only", [](const BrokenBoard& b) { chmod(b.file("text").c_str(), 0555); }, 4, 0},
      {"a read-only mount under the bulletins", [](const BrokenBoard&) {}, 4, 4, "text"},
      {"a bulletin of another account in a sticky directory anyone may write",
       [](const BrokenBoard& b) {
         b.dir().write("text/lastcall.ans", "old");
         chown(b.file("text/lastcall.ans").c_str(), kStranger, kStranger);
         // In a sticky directory a file may be replaced by its own owner, the directory's owner or
         // root. The directory goes to root because kBbs, as its owner, would still be allowed to
         // replace the stranger's bulletin, and the expected 4 would not come about.
         chown(b.file("text").c_str(), 0, 0);
         chmod(b.file("text").c_str(), 01777);
       },
       4, 0},
      {"nothing new, in directories the runner may not write",
       [](const BrokenBoard& b) {
         // Run once, so that every file holds what the next run makes:
         // the InterBBS list too, which showed the post before it was sent.
         ASSERT_EQ(b.run(BrokenBoard::Runner::bbs, {"-q"}, "").status, 0);
         // The modes change after the first run, which needed to write in these directories. The
         // second run then succeeds because it has nothing to write, not because it may.
         for (const char* dir : {"", "text", "web"}) chmod(b.file(dir).c_str(), 0555);
       },
       0, 0},
      {"the feed's directory unwritable", [](const BrokenBoard& b) { chmod(b.file("web").c_str(), 0555); }, 4, 0},
      {"the feed's directory missing", [](const BrokenBoard& b) { rmdir(b.file("web").c_str()); }, 4, 4},
      {"a history of another version",
       [](const BrokenBoard& b) { b.dir().write("briskole.his", "BRISKOLE.HIS v9\x1a" + std::string(8, '\0')); }, 4,
       4},
      {"a damaged history, which a run mends",
       [](const BrokenBoard& b) { b.dir().write("briskole.his", "12345"); }, 0, 0},
      {"the InterBBS area missing", [](const BrokenBoard& b) { shell("rm " + shellQuote(b.file("echo")) + "/*"); }, 4,
       4},
      {"the InterBBS area through another user's link",
       [](const BrokenBoard& b) {
         // A valid area is put behind the link, so the failure must come from the link's owner;
         // with nothing there the row would fail as a missing area does, with the same status 4.
         makeJamArea(b.elsewhere("ilc"));
         strangersLink(b, "echo", b.elsewhere(""));
       },
       4, 4},
      {"the InterBBS area unwritable, for posts only",
       [](const BrokenBoard& b) {
         // Leaves ilclist= out, so the area is used for posts alone. The account can not append to
         // the 0444 file, but a post that fails does not fail the run, and both runners expect 0.
         b.settings("ilcarea=echo/ilc\r\nilcaddress=21:1/100\r\nilcpost=yes\r\n");
         chmod(b.file("echo/ilc.jdt").c_str(), 0444);
       },
       0, 0},
      {"a hard link at LASTON.DAT", [](const BrokenBoard& b) { rootsHardLink(b, "LASTON.DAT"); }, 3, 3},
      {"a hard link at a template", [](const BrokenBoard& b) { rootsHardLink(b, "art/last.ans"); }, 3, 3},
      {"a hard link at the page's font", [](const BrokenBoard& b) { rootsHardLink(b, "fonts/vga.woff2"); }, 3, 3},
      {"a hard link at the history", [](const BrokenBoard& b) { rootsHardLink(b, "briskole.his"); }, 4, 4},
      {"a hard link at the lock file", [](const BrokenBoard& b) { rootsHardLink(b, ".briskole.lock"); }, 3, 3},
      {"a hard link at the .jdt", [](const BrokenBoard& b) { rootsHardLink(b, "echo/ilc.jdt"); }, 4, 4},
  };
  for (const Broken& c : cases) {
    for (BrokenBoard::Runner runner : {BrokenBoard::Runner::bbs, BrokenBoard::Runner::root}) {
      bool bbs = runner == BrokenBoard::Runner::bbs;
      SCOPED_TRACE(std::string(c.row) + (bbs ? ", as the BBS's account" : ", as root"));
      // A fresh board for each runner, because the run below writes to it: what the account's run
      // made or mended would change what root meets.
      BrokenBoard board;
      c.fault(board);
      std::string before = snapshot(board.dir().path());
      // CHECK goes first, while the fault is still as it was set up; a run may mend it, as with
      // the damaged history or the missing LASTON.DAT.
      ProcessResult check = board.run(runner, {"CHECK"}, c.readOnly);
      EXPECT_EQ(snapshot(board.dir().path()), before);
      ProcessResult run = board.run(runner, {"-q"}, c.readOnly);
      EXPECT_EQ(check.status == 0, run.status == 0) << check.out << run.err;
      // CHECK knows only 0 and 1, so a run's 3 or 4 both map to 1.
      EXPECT_EQ(check.status, run.status == 0 ? 0 : 1) << check.out << check.err;
      EXPECT_EQ(run.status, bbs ? c.asBbs : c.asRoot) << run.err;
      if (run.status == 0) continue;
      // The run's cause is its second line; CHECK's FAIL line starts with it.
      std::size_t cause = run.err.find("\nbriskole: ");
      ASSERT_NE(cause, std::string::npos) << run.err;
      // 11 is the length of "\nbriskole: ", so this takes the text after it up to the end of that
      // line.
      std::string runCause = run.err.substr(cause + 11, run.err.find('\n', cause + 1) - cause - 11);
      // rfind from position 0 tests whether the line starts with the text. A prefix is enough
      // because CHECK may add advice: for a missing briskole.cfg both say "No such file or
      // directory", and CHECK goes on with "(run briskole CONFIG here, in the board's directory)".
      EXPECT_EQ(failLine(check.out).rfind("FAIL " + runCause, 0), 0u) << check.out << run.err;
    }
  }
}

}  // namespace
}  // namespace briskole
