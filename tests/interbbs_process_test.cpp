// A board's run with the InterBBS settings: its new caller posted into the
// echo area once, hidden callers never, a failed post a notice, and the
// InterBBS list read back from the area.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "app/interbbs_update.h"
#include "caller/caller_record.h"
#include "caller/ftn_packet.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/jam_area.h"
#include "support/process.h"
#include "support/record.h"
#include "support/temp_dir.h"
#include "support/tracing.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Runs the program on a temporary board with an empty JAM echo area and checks what reaches that
// area and what comes back out of it. Each test writes briskole.cfg as kFour plus the InterBBS
// settings under test, writes LASTON.DAT, and then runs the program, which reads both. The results
// are judged by the messages read back from the area, the list files and standard error. The area
// and the caller history stay in the fixture's directory between runs, so a second run within a
// test sees what the first one left.
const char kFour[] = "Harbour Light\r\nLASTON.DAT\r\nlastcall\r\nn\r\n";

// A LASTON.DAT record of `name` from `location`.
std::string laston(const std::string& name, const std::string& location) {
  return recordBytes({.number = 7, .name = name, .location = location, .speed = "2400", .newUser = 0});
}

class InterBbs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.makeDir("msgbase");
    makeJamArea(dir.file("msgbase/fsx_dat"));
  }
  void board(const std::string& own) { dir.write("briskole.cfg", kFour + own); }
  ProcessResult run(long fileSizeLimit = -1) {
    return runBriskole({}, ProcessOptions{.dir = dir.path(), .closedInput = true, .fileSizeLimit = fileSizeLimit});
  }
  std::vector<JamMessage> messages() {
    return readJamBase(dir.file("msgbase/fsx_dat"), [](const JamMessage&) { return JamWant::text; }).messages;
  }
  TempDir dir;
};

// These lines go after the four of kFour. There is no ilclist here, so a test that wants the list
// adds it.
const char kPosting[] = "ilcarea=msgbase/fsx_dat\r\nilcaddress=21:1/100\r\nilcpost=yes\r\nilcsystem=Linux/test\r\n";

TEST_F(InterBbs, ANewCallerIsPostedOnceAsTheRecordOfTheNetwork) {
  board(std::string(kPosting) + "ilclist=ilc\r\n");
  dir.write("LASTON.DAT", laston("Jane \x1b[2J%PA", "Kiel\r, Germany"));
  std::time_t before = std::time(nullptr);
  ProcessResult first = run();
  std::time_t after = std::time(nullptr);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  ProcessResult again = run();  // the same caller seen again: no second post
  EXPECT_EQ(again.status, 0) << again.err;

  std::vector<JamMessage> posted = messages();
  ASSERT_EQ(posted.size(), 1u);
  const JamMessage& m = posted[0];
  EXPECT_EQ(m.sender, "ibbslastcall");
  EXPECT_EQ(m.receiver, "ALL");
  EXPECT_EQ(m.subject, "ibbslastcall-data");
  EXPECT_EQ(m.attribute, kJamLocal | kJamTypeEcho);
  EXPECT_EQ(m.msgid.substr(0, 9), "21:1/100 ");
  std::optional<IlcRecord> record = parseIlcText(m.text);
  ASSERT_TRUE(record.has_value()) << m.text;
  const IlcFields* fields = &record->fields;
  // The caller's texts made harmless: no CR breaks the record, no code runs.
  EXPECT_EQ(fields->user, "Jane ?[2J?PA");
  EXPECT_EQ(fields->bbs, "Harbour Light");
  EXPECT_EQ(fields->location, "Kiel?, Germany");
  EXPECT_EQ(fields->system, "Linux/test");
  EXPECT_EQ(fields->address, "21:1/100");
  // The date and time of the post, local, month first, 12-hour.
  WallTime local = localWallTime(before);
  WallTime localAfter = localWallTime(after);
  EXPECT_TRUE(fields->date + " " + fields->time == ilcDate(local) + " " + ilcTime(local) ||
              fields->date + " " + fields->time == ilcDate(localAfter) + " " + ilcTime(localAfter))
      << fields->date << " " << fields->time;
  std::string tail = m.text.substr(m.text.find(">>> END\r") + 8);
  EXPECT_EQ(tail, "--- BRISKOLE 1.20\r * Origin: Harbour Light (21:1/100)\r");

  std::string list = dir.read("ilc.asc");
  EXPECT_NE(list.find("Jane ?[2J?PA"), std::string::npos) << list;
  for (const char* extension : {".rip", ".ans"}) EXPECT_TRUE(dir.exists(std::string("ilc") + extension));

  std::string problems = jamReadCheck(dir.file("msgbase/fsx_dat"));
  if (problems == kNoJamReader) GTEST_SKIP() << "the FTN lab's reader is not here";
  EXPECT_EQ(problems, "");
}

// Callers who came between two runs are each posted once, oldest first,
// the hidden ones not; of a file holding none of the history's callers
// only record 1 is, the one whose call is known to be new.
TEST_F(InterBbs, EachCallerSinceTheLastRunIsPostedOnceOldestFirst) {
  board(std::string(kPosting) + "hide=the sysop\r\n");
  auto users = [&] {
    std::vector<std::string> names;
    for (const JamMessage& m : messages()) {
      std::optional<IlcRecord> record = parseIlcText(m.text);
      names.push_back(record ? record->fields.user : "(unreadable)");
    }
    return names;
  };
  const std::string ann = laston("Ann", "Oslo");
  dir.write("LASTON.DAT", ann);
  ASSERT_EQ(run().status, 0);
  dir.write("LASTON.DAT", laston("Dan", "Rome") + laston("The Sysop", "Home") + laston("Bea", "Kiel") + ann);
  ProcessResult second = run();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(users(), (std::vector<std::string>{"Ann", "Bea", "Dan"}));
  dir.write("LASTON.DAT", laston("Zoe", "Bonn") + laston("Yan", "Pisa"));
  ASSERT_EQ(run().status, 0);
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(users(), (std::vector<std::string>{"Ann", "Bea", "Dan", "Zoe"}));
}

TEST_F(InterBbs, WhatIsNotPosted) {
  struct Case {
    const char* name;
    std::string own;
    std::string laston;
  } cases[] = {
      {"a hidden caller", std::string(kPosting) + "hide=the sysop\r\n", laston("The Sysop", "Home")},
      {"no caller yet", kPosting, ""},
      {"posting off", "ilcarea=msgbase/fsx_dat\r\nilcaddress=21:1/100\r\n", laston("Jane", "Kiel")},
  };
  // The cases share one area that is never emptied between them, so a post made by one case would
  // fail the later ones too. The first also shows that hide= matches "The Sysop" whatever the case
  // of its letters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board(c.own);
    dir.write("LASTON.DAT", c.laston);
    ProcessResult result = run();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(messages().size(), 0u);
  }
}

TEST_F(InterBbs, AFailedPostIsANoticeAndTheBulletinsAreWritten) {
  struct Case {
    const char* name;
    const char* area;
    long fileSizeLimit;
    const char* notice;
  } cases[] = {
      {"no such area", "msgbase/echo",  -1,
       "briskole: the caller was not posted to the InterBBS area: msgbase/echo.jhr: no such file: the echo area does "
       "not exist (the tosser's configuration creates it)\n"},
      {"a write that fails half-way", "msgbase/fsx_dat", 6000,
       "briskole: the caller was not posted to the InterBBS area: msgbase/fsx_dat.jhr: File too large\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size limit can not be tried where the system does not enforce one, so that case is left
    // out there.
    if (c.fileSizeLimit > 0 && !fileSizeLimits()) continue;
    if (c.fileSizeLimit > 0) {
      // A .jhr past the limit and a .jdt and bulletins under it: the text
      // goes in, the header does not.
      JamPost other;
      other.receiver = "ALL";
      other.originAddress = "21:1/101";
      // Two bytes of text a message keep the .jdt small while the headers fill the .jhr to 6000
      // bytes or more.
      other.text = "x\r";
      while (dir.read("msgbase/fsx_dat.jhr").size() < static_cast<std::size_t>(c.fileSizeLimit)) {
        appendJamMessage(dir.file("msgbase/fsx_dat"), other, 1);
      }
    }
    board(std::string("ilcarea=") + c.area + "\r\nilcaddress=21:1/100\r\nilcpost=yes\r\n");
    // The case's name is the caller's name, so the second run meets a new caller and tries to post
    // again.
    dir.write("LASTON.DAT", laston(c.name, "Kiel"));
    // Taken after the area was filled. Equal bytes after the run mean that text already written
    // for the failed post was taken back out.
    std::string before = dir.read("msgbase/fsx_dat.jhr") + dir.read("msgbase/fsx_dat.jdt") + dir.read("msgbase/fsx_dat.jdx");
    // Removed so that its presence after the run proves this run wrote it.
    unlink(dir.file("lastcall.asc").c_str());
    ProcessResult result = run(c.fileSizeLimit);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(matchesOutput(result.err, programLines(c.notice))) << result.err;
    EXPECT_TRUE(dir.exists("lastcall.asc"));
    EXPECT_EQ(dir.read("msgbase/fsx_dat.jhr") + dir.read("msgbase/fsx_dat.jdt") + dir.read("msgbase/fsx_dat.jdx"), before);
    EXPECT_FALSE(dir.exists("msgbase/echo.jhr"));
  }
}

// Each of the post's four writes (the text, the header, the index record,
// the base header) fails in turn: every file of the area is as it was.
TEST_F(InterBbs, AFailedWriteOfAPostTakesBackWhatWasAppended) {
  if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (windowsProgram()) GTEST_SKIP() << "the system calls under wine are wine's, not the program's";
  board(kPosting);
  const std::string files[] = {"msgbase/fsx_dat.jhr", "msgbase/fsx_dat.jdt", "msgbase/fsx_dat.jdx",
                               "msgbase/fsx_dat.jlr"};
  JamPost earlier;
  earlier.receiver = "ALL";
  earlier.originAddress = "21:1/101";
  earlier.text = "earlier\r";
  appendJamMessage(dir.file("msgbase/fsx_dat"), earlier, 1);
  std::vector<std::string> before;
  for (const std::string& file : files) before.push_back(dir.read(file));
  const struct {
    int write;
    const char* file;
  } cases[] = {{1, "jdt"}, {2, "jhr"}, {3, "jdx"}, {4, "jhr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("write " + std::to_string(c.write));
    dir.write("LASTON.DAT", laston("Caller " + std::to_string(c.write), "Kiel"));
    ProcessResult result =
        runProcess({"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                    "inject=pwrite64:error=ENOSPC:when=" + std::to_string(c.write), briskoleBinary()},
                   ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, std::string("briskole: the caller was not posted to the InterBBS area: msgbase/fsx_dat.") +
                              c.file + ": No space left on device\n");
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(dir.read(files[i]), before[i]) << files[i];
  }
}

TEST_F(InterBbs, TheSysopsTemplatesDrawTheListWhereThereAreAny) {
  board("ilcarea=msgbase/fsx_dat\r\nilclist=ilc\r\nilcart=art/ilc\r\n");
  dir.write("LASTON.DAT", laston("Jane", "Kiel"));
  dir.makeDir("art");
  dir.write("art/ilc.top.asc", "Callers of @BBS@\r\n");
  dir.write("art/ilc.mid.asc", "@POS@. @USER@ at @BBSNAME@ (@ADDRESS@)\r\n");
  JamPost post;
  post.sender = kIlcSender;
  post.receiver = "ALL";
  post.subject = kIlcSubject;
  post.originAddress = "21:1/101";
  post.text = ilcBody({"Joe", "Quiet Modem", "12/20/26", "09:41p", "Oslo", "Linux", "21:1/101"});
  appendJamMessage(dir.file("msgbase/fsx_dat"), post, 1);
  ProcessResult result = run();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.read("ilc.asc"), "Callers of Harbour Light\r\n1. Joe at Quiet Modem (21:1/101)\r\n");
  // The forms without a template keep the built-in list.
  EXPECT_NE(dir.read("ilc.ans").find("InterBBS Last Callers"), std::string::npos);
}

// Other boards' messages that try the reader: too large for a record, a
// field too long, codes of every BBS family in each field, dates ahead or
// none; all posted after the good ones.
TEST_F(InterBbs, HostileMessagesAreSkippedAndCountedAndTheGoodOnesBehindThemListed) {
  board("ilcarea=msgbase/fsx_dat\r\nilclist=ilc\r\nilcart=art/ilc\r\n");
  dir.write("LASTON.DAT", laston("Jane", "Kiel"));
  dir.makeDir("art");
  dir.write("art/ilc.mid.asc", "@USER@|@BBSNAME@|@DATE@|@TIME@|@FROM@|@SYSTEM@|@ADDRESS@\r\n");
  auto post = [&](const std::string& text) {
    JamPost p;
    p.sender = kIlcSender;
    p.receiver = "ALL";
    p.subject = kIlcSubject;
    p.originAddress = "21:2/1";
    p.text = text;
    appendJamMessage(dir.file("msgbase/fsx_dat"), p, 1);
  };
  const IlcFields good = {"Good", "Good Board", "12/20/26", "08:00p", "Bonn", "Linux", "21:2/1"};
  for (const char* time : {"08:00p", "08:01p", "08:02p"}) {
    IlcFields f = good;
    f.time = time;
    post(ilcBody(f));
  }
  post(std::string(4 * 1024 * 1024 + 1, 'x'));
  for (int i = 0; i < 65; ++i) post(std::string(64 * 1024, 'x'));
  const std::string codes = "@HANGUP@`4%CL|04";
  IlcFields f = {"", "Bad Board", "12/23/26", "09:00p", "Rome", "DOS", "21:3/1"};
  int minute = 0;
  for (std::string IlcFields::*field : {&IlcFields::user, &IlcFields::bbs, &IlcFields::date, &IlcFields::time,
                                        &IlcFields::location, &IlcFields::system, &IlcFields::address}) {
    IlcFields coded = f;
    coded.user = "Coded";
    coded.time = "09:0" + std::to_string(minute++) + "p";  // a call of its own
    coded.*field += codes;
    post(ilcBody(coded));
  }
  IlcFields longField = f;
  longField.user = std::string(100000, 'L');
  post(ilcBody(longField));
  longField.user = std::string(81, 'L');
  post(ilcBody(longField));
  std::time_t later = std::time(nullptr) + 3 * 86400;
  IlcFields ahead = f;
  ahead.user = "Ahead";
  ahead.date = ilcDate(localWallTime(later));
  post(ilcBody(ahead));
  IlcFields noDate = f;
  noDate.user = "No Date";
  noDate.date = "13/13/26";
  post(ilcBody(noDate));

  ProcessResult result = run();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "briskole: msgbase/fsx_dat: skipped 72 InterBBS messages: 67 too large, 4 unreadable, 1 dated ahead\n");
  EXPECT_EQ(dir.read("ilc.asc"),
            "Coded|Bad Board|12/23/26|09:06p|Rome|DOS|21:3/1?HANGUP??4?CL?04\r\n"
            "Coded|Bad Board|12/23/26|09:05p|Rome|DOS?HANGUP??4?CL?04|21:3/1\r\n"
            "Coded|Bad Board|12/23/26|09:04p|Rome?HANGUP??4?CL?04|DOS|21:3/1\r\n"
            "Coded|Bad Board?HANGUP??4?CL?04|12/23/26|09:01p|Rome|DOS|21:3/1\r\n"
            "Coded?HANGUP??4?CL?04|Bad Board|12/23/26|09:00p|Rome|DOS|21:3/1\r\n"
            "Good|Good Board|12/20/26|08:02p|Bonn|Linux|21:2/1\r\n"
            "Good|Good Board|12/20/26|08:01p|Bonn|Linux|21:2/1\r\n"
            "Good|Good Board|12/20/26|08:00p|Bonn|Linux|21:2/1\r\n");
  for (const char* extension : {".rip", ".ans", ".asc"}) {
    SCOPED_TRACE(extension);
    EXPECT_LT(dir.read(std::string("ilc") + extension).size(), 16u * 1024);
    EXPECT_EQ(dir.read(std::string("ilc") + extension).find("@HANGUP@"), std::string::npos);
  }
}

// A board that posts as packets through the tosser's inbound, and lists.
const char kByPacket[] =
    "ilcarea=msgbase/fsx_dat\r\nilcaddress=21:1/100.1\r\nilcpost=yes\r\nilcsystem=Linux/test\r\nilcpkt=inbound\r\n"
    "ilcpktto=21:1/100\r\nilcpktpassword=pktpw\r\nilcpkttag=FSX_DAT\r\nilclist=ilc\r\n";

TEST_F(InterBbs, APostAsAPacketGoesIntoTheInboundAndTheAreaIsOnlyRead) {
  board(kByPacket);
  dir.makeDir("inbound");
  // The board's own earlier post, whose serial is ahead of the clock: the
  // packet's MSGID must come after it, or the tosser drops it as a duplicate.
  JamPost earlier =
      ilcJamPost(ilcBody({"Joe", "Harbour Light", "12/20/26", "09:41p", "Oslo", "Linux/test", "21:1/100.1"}));
  earlier.originAddress = "21:1/100.1";
  EXPECT_EQ(appendJamMessage(dir.file("msgbase/fsx_dat"), earlier, 0xF0000000), "21:1/100.1 f0000000");
  const std::string record = laston("Jane", "Kiel");
  dir.write("LASTON.DAT", record);
  auto area = [&] {
    return dir.read("msgbase/fsx_dat.jhr") + dir.read("msgbase/fsx_dat.jdt") + dir.read("msgbase/fsx_dat.jdx");
  };
  const std::string before = area();
  std::time_t start = std::time(nullptr);
  ProcessResult first = run();
  std::time_t end = std::time(nullptr);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(area(), before);

  std::string name = dir.listing("inbound");
  ASSERT_EQ(name.size(), 12u) << name;
  EXPECT_TRUE(name.ends_with(".pkt")) << name;
  // The packet of the post as a run at that second makes it.
  IlcSettings ilc;
  ilc.address = "21:1/100.1";
  ilc.system = "Linux/test";
  const PacketRoute route{"FSX_DAT", FtnAddress{21, 1, 100, 0}, "pktpw"};
  const std::string packet = dir.read("inbound/" + name);
  bool same = false;
  for (std::time_t t = start; t <= end && !same; ++t) {
    JamPost post = ilcPost(Settings{"Harbour Light", "LASTON.DAT", "lastcall", "n"}, ilc, decodeCallerRecord(record),
                           localWallTime(t));
    same = packet == ftnPacket(post, route, 0xF0000001);
  }
  EXPECT_TRUE(same) << "not the post's packet";
  // The list shows the caller before the tosser has tossed the packet.
  EXPECT_NE(dir.read("ilc.asc").find("Jane"), std::string::npos);

  ProcessResult again = run();  // the same caller: no second packet
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(dir.listing("inbound"), name);
}

// Callers who came between two runs go as one packet each, each of its own
// MSGID: the tosser drops a message whose MSGID it has seen. The runs come
// within one second, as when two nodes' callers log off together, and the
// packets of the earlier ones still wait in the inbound: the area shows
// none of their serials, and the two callers of the second run take serials
// ahead of the clock.
TEST_F(InterBbs, EachNewCallerGoesAsAPacketOfItsOwnMsgid) {
  board(kByPacket);
  dir.makeDir("inbound");
  // The MSGID of each packet in the inbound, and the callers they carry.
  std::set<std::string> msgids, users;
  auto readInbound = [&] {
    msgids.clear();
    users.clear();
    std::istringstream names(dir.listing("inbound"));
    for (std::string name; names >> name;) {
      const std::string packet = dir.read("inbound/" + name);
      std::size_t at = packet.find("\x01MSGID: ");
      ASSERT_NE(at, std::string::npos) << name;
      at += 8;
      msgids.insert(packet.substr(at, packet.find('\r', at) - at));
      for (const char* user : {"Jane", "Xia", "Yan", "Zoe"}) {
        // The user's name as the record carries it, in rot47.
        std::string rot;
        for (char c : std::string(user)) rot += static_cast<char>(0x21 + (c - 0x21 + 47) % 94);
        if (packet.find(rot) != std::string::npos) users.insert(user);
      }
    }
  };
  const std::string jane = laston("Jane", "Kiel");
  const std::string zoeAndYan = laston("Zoe", "Bonn") + laston("Yan", "Pisa");
  const std::string xia = laston("Xia", "Graz");
  // The first run as the clock turns to a new second, the others right after.
  for (const std::time_t start = std::time(nullptr); std::time(nullptr) == start;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const std::string& records : {jane, zoeAndYan + jane, xia + zoeAndYan + jane}) {
    dir.write("LASTON.DAT", records);
    ProcessResult result = run();
    ASSERT_EQ(result.status, 0) << result.err;
  }
  readInbound();
  EXPECT_EQ(msgids.size(), 4u) << dir.listing("inbound");
  EXPECT_EQ(users, (std::set<std::string>{"Jane", "Xia", "Yan", "Zoe"}));

  // CHECK plans the next packet as a run drops it: of a MSGID that none of
  // those waiting has.
  dir.write("LASTON.DAT", laston("Wes", "Bern") + xia + zoeAndYan + jane);
  ProcessResult check = runBriskole({"CHECK"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  ASSERT_EQ(check.status, 0) << check.out;
  std::size_t at = check.out.find(", MSGID ");
  ASSERT_NE(at, std::string::npos) << check.out;
  at += 8;
  const std::string planned = check.out.substr(at, check.out.find(')', at) - at);
  EXPECT_EQ(msgids.count(planned), 0u) << planned;
  ASSERT_EQ(run().status, 0);
  readInbound();
  EXPECT_EQ(msgids.size(), 5u);
  EXPECT_EQ(msgids.count(planned), 1u) << planned;
}

TEST_F(InterBbs, APacketThatCanNotGoIsANoticeAndTheBulletinsAreWritten) {
  const std::string posting = "ilcaddress=21:1/100.1\r\nilcpost=yes\r\nilcpkt=inbound\r\nilcpktto=21:1/100\r\n"
                              "ilcpkttag=FSX_DAT\r\n";
  struct Case {
    const char* name;
    std::string own;
    const char* notice;
  } cases[] = {
      {"no inbound", "ilcarea=msgbase/fsx_dat\r\n" + posting,
       "briskole: the caller was not posted to the InterBBS area: inbound: No such file or directory (create the "
       "directory inbound)\n"},
      {"no area to tell the MSGID from", "ilcarea=msgbase/none\r\n" + posting,
       "briskole: the caller was not posted to the InterBBS area: msgbase/none.jhr: no such file: the echo area does "
       "not exist (the tosser's configuration creates it)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board(c.own);
    dir.write("LASTON.DAT", laston(c.name, "Kiel"));
    unlink(dir.file("lastcall.asc").c_str());
    if (std::string(c.name) != "no inbound") dir.makeDir("inbound");
    ProcessResult result = run();
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(matchesOutput(result.err, programLines(c.notice))) << result.err;
    EXPECT_TRUE(dir.exists("lastcall.asc"));
    if (dir.exists("inbound")) {
      EXPECT_EQ(dir.listing("inbound"), "");
    }
  }
}

// A run killed while it drops its packet leaves the packet's temporary
// file; the board's next post clears it, and leaves the leftover of
// another board that drops into the same inbound.
TEST_F(InterBbs, APacketLeftByAKillIsClearedByTheSameBoardAlone) {
  if (std::string missing = straceMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (windowsProgram()) GTEST_SKIP() << "the system calls under wine are wine's, not the program's";
  board(kByPacket);
  dir.makeDir("inbound");
  const std::string other = ".briskole-21-1-100-2.pkt.0123456789abcdef.tmp";
  dir.write("inbound/" + other, "another board's packet, being written");
  dir.write("LASTON.DAT", laston("Jane", "Kiel"));
  // Only the drop names a new file with renameat2.
  ProcessResult killed = runProcess(
      {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=renameat2:signal=SIGKILL", briskoleBinary()},
      ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_NE(killed.status, 0);
  std::string left = dir.listing("inbound");
  EXPECT_TRUE(left.starts_with(".briskole-21-1-100-1.pkt.") && left.ends_with(".tmp " + other)) << left;

  dir.write("LASTON.DAT", laston("Joe", "Oslo"));
  ProcessResult next = run();
  EXPECT_EQ(next.status, 0) << next.err;
  left = dir.listing("inbound");
  EXPECT_TRUE(left.size() == other.size() + 1 + 12 && left.starts_with(other + " ") && left.ends_with(".pkt")) << left;
}

// The area is read once for the list and the board directory: the run
// tells what it skipped and what is damaged a line each, and CHECK shows
// the same in the area's lines, once.
TEST_F(InterBbs, WhatTheAreaSkippedIsToldOnceByTheRunAndByCheck) {
  board("ilcarea=msgbase/fsx_dat\r\nilclist=ilc\r\nilcboards=boards\r\n");
  dir.write("LASTON.DAT", laston("Jane", "Kiel"));
  appendJamMessage(dir.file("msgbase/fsx_dat"), ilcJamPost(">>> BEGIN\rno record\r>>> END\r"), 1);
  dir.write("msgbase/fsx_dat.jdx", dir.read("msgbase/fsx_dat.jdx") + "xyz");
  ProcessResult result = run();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "briskole: msgbase/fsx_dat: the .jdx ends in a part record\n"
            "briskole: msgbase/fsx_dat: skipped 1 InterBBS message: unreadable\n");

  ProcessResult check = runBriskole({"CHECK"}, ProcessOptions{.dir = dir.path(), .closedInput = true});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("\nwarn InterBBS area msgbase/fsx_dat: found, 1 message read, 0 InterBBS entries (0 in "
                           "seven lines, 0 in named fields; dated 0 month first, 0 day first, 0 by Unix time), "
                           "skipped 1 (unreadable)\nwarn msgbase/fsx_dat: the .jdx ends in a part record\n"),
            std::string::npos)
      << check.out;
  for (const char* told : {"skipped", "part record"}) {
    SCOPED_TRACE(told);
    EXPECT_EQ(check.out.find(told), check.out.rfind(told)) << check.out;
  }
}

// Each file the run writes has its line on the screen, and a board
// directory is no web page.
TEST_F(InterBbs, TheRunsLinesNameTheBoardDirectoryAndNoPage) {
  board("ilcarea=msgbase/fsx_dat\r\nilclist=ilc\r\nilcboards=boards\r\n");
  dir.write("LASTON.DAT", laston("Jane", "Kiel"));
  ProcessResult result = run();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Writing board directory files....\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("web page"), std::string::npos) << result.out;
}

TEST_F(InterBbs, TheListNeedsItsArea) {
  board("ilcarea=msgbase/none\r\nilclist=ilc\r\n");
  dir.write("LASTON.DAT", laston("Jane", "Kiel"));
  ProcessResult result = run();
  // The area is read for the list even though posting is off, and its absence is reported. Neither
  // a list nor a new area may be left behind.
  EXPECT_NE(result.err.find("msgbase/none.jhr: no such file: the echo area does not exist"), std::string::npos)
      << result.err;
  EXPECT_FALSE(dir.exists("ilc.asc"));
  EXPECT_FALSE(dir.exists("msgbase/none.jhr"));
}

}  // namespace
}  // namespace briskole
