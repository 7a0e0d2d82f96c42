#include "app/interbbs_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/failure.h"
#include "caller/ftn_packet.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/jam_area.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::TempDir;

void post(const std::string& base, const std::string& subject, const IlcFields& fields) {
  JamPost p;
  p.sender = kIlcSender;
  p.receiver = "ALL";
  p.subject = subject;
  p.originAddress = "21:1/101";
  p.text = ilcBody(fields);
  appendJamMessage(base, p, 1);
}

// The board's name is the sysop's and may be long: a post cut to a
// field's bound stays a record every reader takes.
TEST(IlcPostText, AFieldOverTheBoundIsCutSoThatThePostStaysReadable) {
  Settings settings{std::string(100, 'B'), "LASTON.DAT", "lastcall", "n"};
  IlcSettings ilc;
  ilc.address = "21:1/100";
  WallTime now{2026, 1, 7, 3, 0, 0, 0};
  std::optional<IlcRecord> record = parseIlcText(ilcPostText(settings, ilc, CallerRecord{}, now));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->fields.bbs, std::string(kIlcFieldMax, 'B'));
  EXPECT_EQ(record->fields.date, "01/07/26");
}

TEST(IlcAreaText, SaysWhatTheAreaHolds) {
  TempDir dir;
  std::string base = dir.file("fsx_dat");
  try {
    readIlcMessages(base);
    ADD_FAILURE() << "a missing area was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.cause(), base + ".jhr: no such file: the echo area does not exist (the tosser's configuration "
                                      "creates it)");
  }
  struct Case {
    const char* name;
    void (*setUp)(const std::string& base);
    std::string text;
    std::vector<std::string> damage;
  } cases[] = {
      {"empty", [](const std::string& b) { testing::makeJamArea(b); },
       "InterBBS area " + base +
           ": found, 0 messages read, 0 InterBBS entries (0 in seven lines, 0 in named fields; dated 0 month first, "
           "0 day first, 0 by Unix time)",
       {}},
      {"entries and other messages",
       [](const std::string& b) {
         post(b, kIlcSubject, {"Jane", "Quiet Modem", "12/20/26", "21:41", "Oslo", "Linux", "21:1/101"});
         post(b, "hello", {"Joe", "B", "12/21/26", "09:00a", "", "", ""});
         post(b, kIlcSubject, {"Ann\x1b", "Harbour", "19/12/26", "08:00a", "Kiel", "Linux", "21:1/100"});
       },
       "InterBBS area " + base +
           ": found, 3 messages read, 2 InterBBS entries (2 in seven lines, 0 in named fields; dated 1 month first, "
           "1 day first, 0 by Unix time), the newest Jane of Quiet Modem on 12/20/26 09:41p",
       {}},
      {"damaged",
       [](const std::string& b) {
         std::FILE* f = std::fopen((b + ".jdx").c_str(), "ab");
         std::fputs("xyz", f);
         std::fclose(f);
       },
       "InterBBS area " + base +
           ": found, 3 messages read, 2 InterBBS entries (2 in seven lines, 0 in named fields; dated 1 month first, "
           "1 day first, 0 by Unix time), the newest Jane of Quiet Modem on 12/20/26 09:41p",
       {"the .jdx ends in a part record"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp(base);
    IlcRead read = ilcReadAt(readIlcMessages(base), std::time(nullptr));
    EXPECT_EQ(ilcAreaText(base, read), c.text);
    EXPECT_EQ(read.damage, c.damage);
  }
}

// The list is made before the post is sent: it reads the area as the post
// will leave it.
TEST(ReadIlcArea, WithAPostTheAreaIsReadAsThePostWillLeaveIt) {
  TempDir dir;
  std::string base = dir.file("fsx_dat");
  testing::makeJamArea(base);
  post(base, kIlcSubject, {"Jane", "Quiet Modem", "12/20/26", "21:41", "Oslo", "Linux", "21:1/101"});
  Settings settings{"Harbour", "LASTON.DAT", "lastcall", "n"};
  IlcSettings ilc;
  ilc.address = "21:1/100";
  std::time_t now = std::time(nullptr);
  // Two callers of one update, posted oldest first.
  std::vector<IlcPost> posts;
  for (const char* name : {"MARY", "JOHN"}) {
    CallerRecord caller{};
    caller.callerName[0] = 4;
    std::copy_n(name, 4, caller.callerName.begin() + 1);
    posts.push_back({ilcPost(settings, ilc, caller, localWallTime(now)), static_cast<std::uint32_t>(now)});
  }
  std::vector<IlcEntry> planned = ilcReadAt(readIlcMessages(base), now, posts).entries;
  for (const IlcPost& p : posts) appendJamMessage(base, p.message, p.serialFloor);
  std::vector<IlcEntry> after = ilcReadAt(readIlcMessages(base), now).entries;
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].fields.user, "JOHN");
  EXPECT_EQ(after[1].fields.user, "MARY");
  ASSERT_EQ(planned.size(), after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(planned[i].fields, after[i].fields);
    EXPECT_EQ(planned[i].minutes, after[i].minutes);
  }
}

// A packet whose name a file took after the plan (another board's, which
// drops into the same inbound) goes under the next serial whose name is
// free, made again for it; what took the names stays.
TEST(SendIlcPost, APacketWhoseNameIsTakenTakesTheNextFreeSerial) {
  TempDir dir;
  dir.makeDir("inbound");
  IlcSettings ilc;
  ilc.address = "21:1/100.1";
  IlcPost post{ilcPost(Settings{"Harbour", "LASTON.DAT", "lastcall", "n"}, ilc, CallerRecord{}, localNow()), 0};
  post.inbound = dir.file("inbound");
  post.route = PacketRoute{"FSX_DAT", FtnAddress{21, 1, 100, 0}, ""};
  post.serial = 0x10;
  post.packet = ftnPacket(post.message, post.route, post.serial);
  dir.write("inbound/00000010.pkt", "another board's");
  dir.write("inbound/00000011.pkt", "and another's");
  sendIlcPost(dir.file("area"), post);
  EXPECT_EQ(dir.listing("inbound"), "00000010.pkt 00000011.pkt 00000012.pkt");
  EXPECT_EQ(dir.read("inbound/00000010.pkt"), "another board's");
  EXPECT_EQ(dir.read("inbound/00000011.pkt"), "and another's");
  EXPECT_EQ(dir.read("inbound/00000012.pkt"), ftnPacket(post.message, post.route, 0x12));
}

}  // namespace
}  // namespace briskole
