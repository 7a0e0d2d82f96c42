// The board's post as a packet, through the FTN lab's real tosser and
// mailer: dropped into node a's inbound, tossed into node a's echo area,
// sent to node b and tossed there, with every field as it was posted; and
// what the tosser turns away.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include "app/interbbs_update.h"
#include "app/packet_drop.h"
#include "bulletin/ilc_list.h"
#include "caller/caller_record.h"
#include "caller/ftn_packet.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "support/board.h"
#include "support/ftn_lab.h"
#include "support/jam_area.h"
#include "support/record.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// The board is a point of node a, whose tosser knows it by this password.
constexpr char kBoard[] = "21:1/100.1";
constexpr char kPassword[] = "pktpw";
const FtnAddress kNodeA{21, 1, 100, 0};

JamWant anyText(const JamMessage&) { return JamWant::text; }

class PacketLab : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason = FtnLab::unavailable();
    if (!reason.empty()) GTEST_SKIP() << reason;
    lab.emplace(dir.file("lab"));
    lab->linkToNodeA(kBoard, kPassword);
  }

  // The post of the caller `name` from `location`, made now as a run makes it.
  JamPost postOf(const std::string& name, const std::string& location, const std::string& from = kBoard) {
    Settings settings{"Harbour Light", "LASTON.DAT", "lastcall", "n"};
    IlcSettings ilc;
    ilc.address = from;
    ilc.system = "Linux/lab";
    CallerRecord caller = decodeCallerRecord(recordBytes({.name = name, .location = location}));
    return ilcPost(settings, ilc, caller, localNow());
  }

  // The serial a post by `from` takes: above the board's own in node a's area.
  std::uint32_t serialFor(const std::string& from = kBoard) {
    return nextMsgidSerial(readJamBase(lab->area("a"), {}).messages, from, static_cast<std::uint32_t>(std::time(nullptr)));
  }

  // Drops `packet` into node a's inbound under the name of `serial`.
  void drop(std::uint32_t serial, const std::string& packet) {
    ASSERT_TRUE(dropPacket(lab->node("a") + "/inbound", kBoard, serial, packet));
  }

  // The messages of the node's area with `msgid`.
  std::vector<JamMessage> withMsgid(const std::string& node, const std::string& msgid, const std::string& tag = "fsx_dat") {
    std::vector<JamMessage> found;
    for (JamMessage& m : readJamBase(lab->area(node, tag), anyText).messages) {
      if (m.msgid == msgid) found.push_back(std::move(m));
    }
    return found;
  }

  TempDir dir;
  std::optional<FtnLab> lab;
};

TEST_F(PacketLab, APostTossedAtNodeAReachesNodeBAsPosted) {
  JamPost post = postOf("Alice Anders", "Kiel, Germany");
  std::uint32_t serial = serialFor();
  const std::string msgid = ftnMsgid(kBoard, serial);
  drop(serial, ftnPacket(post, PacketRoute{"FSX_DAT", kNodeA, kPassword}, serial));
  lab->run("cm", {"a", "TOSS"});
  EXPECT_EQ(withMsgid("a", msgid).size(), 1u);
  lab->run("run");

  std::vector<JamMessage> arrived = withMsgid("b", msgid);
  ASSERT_EQ(arrived.size(), 1u) << lab->listByTheLab(lab->area("b"));
  const JamMessage& m = arrived[0];
  EXPECT_EQ(m.sender, post.sender);
  EXPECT_EQ(m.receiver, post.receiver);
  EXPECT_EQ(m.subject, post.subject);
  EXPECT_EQ(m.dateWritten, post.dateWritten);
  EXPECT_EQ(m.text, post.text);
  std::optional<IlcRecord> record = parseIlcText(m.text);
  ASSERT_TRUE(record.has_value()) << m.text;
  const IlcFields* fields = &record->fields;
  EXPECT_EQ(fields->user, "Alice Anders");
  EXPECT_EQ(fields->bbs, "Harbour Light");
  EXPECT_EQ(fields->address, kBoard);

  // The lab's own reader sees the same message, and nothing wrong with
  // either base.
  std::time_t written = post.dateWritten;
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", std::gmtime(&written));
  std::string body = post.text;
  std::replace(body.begin(), body.end(), '\r', '\n');
  const std::string listing = lab->listByTheLab(lab->area("b"));
  for (const std::string& part :
       {"From:    ibbslastcall (21:1/100.1)\nTo:      ALL\nSubject: ibbslastcall-data\nDate:    " + std::string(date) +
            "\n",
        "MSGID:   " + msgid + "\nPID:     BRISKOLE 1.20\n", "\n\n" + body + "-----"}) {
    EXPECT_NE(listing.find(part), std::string::npos) << part << "\nnot in\n" << listing;
  }
  for (const char* node : {"a", "b"}) {
    SCOPED_TRACE(node);
    EXPECT_EQ(jamReadCheck(lab->area(node)), "");
  }

  // Node b's InterBBS list names the caller and the board.
  IlcRead atB = ilcReadAt(readIlcMessages(lab->area("b")), std::time(nullptr));
  std::string list = asciiIlcList(Settings{"Quiet Modem", "LASTON.DAT", "lastcall", "n"}, atB.entries);
  EXPECT_NE(list.find("Alice Anders"), std::string::npos) << list;
  EXPECT_NE(list.find("Harbour Light"), std::string::npos) << list;
  EXPECT_TRUE(atB.damage.empty());
}

TEST_F(PacketLab, WhatTheTosserTurnsAway) {
  struct Case {
    const char* name;
    std::string from;
    PacketRoute route;
    const char* left;  // what the tosser leaves of the packet in the inbound
  } cases[] = {
      {"a wrong password", kBoard, PacketRoute{"FSX_DAT", kNodeA, "wrong"}, ".pkt.bad"},
      {"to another address", kBoard, PacketRoute{"FSX_DAT", FtnAddress{21, 1, 100, 2}, kPassword}, ".pkt.bad"},
      // Tossed, but into BAD: the tosser sends the area to its links only.
      {"from a board the tosser does not know", "21:1/100.9", PacketRoute{"FSX_DAT", kNodeA, ""}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JamPost post = postOf(c.name, "Nowhere", c.from);
    std::uint32_t serial = serialFor(c.from);
    drop(serial, ftnPacket(post, c.route, serial));
    const std::string name = packetName(serial);
    lab->run("cm", {"a", "TOSS"});
    EXPECT_TRUE(withMsgid("a", ftnMsgid(c.from, serial)).empty());
    if (c.left != nullptr) {
      EXPECT_EQ(dir.listing("lab/a/inbound"), name.substr(0, 8) + c.left);
      std::filesystem::remove(dir.file("lab/a/inbound/" + name.substr(0, 8) + c.left));
    } else {
      EXPECT_EQ(dir.listing("lab/a/inbound"), "");
      EXPECT_EQ(withMsgid("a", ftnMsgid(c.from, serial), "bad").size(), 1u);
    }
  }
}

TEST_F(PacketLab, TwoDropsOfOnePostAreOneMessage) {
  JamPost post = postOf("Bob Brown", "Oslo, Norway");
  std::uint32_t serial = serialFor();
  const std::string packet = ftnPacket(post, PacketRoute{"FSX_DAT", kNodeA, kPassword}, serial);
  // The second under another name, as a run that took the same serial
  // again would drop it.
  drop(serial, packet);
  drop(serial + 1, packet);
  lab->run("cm", {"a", "TOSS"});
  const std::string msgid = ftnMsgid(kBoard, serial);
  EXPECT_EQ(withMsgid("a", msgid).size(), 1u);
  EXPECT_EQ(withMsgid("a", msgid, "bad").size(), 1u);
  lab->run("run");
  EXPECT_EQ(withMsgid("b", msgid).size(), 1u);

  // The next post of the board takes the next serial, seen in the area.
  EXPECT_GT(serialFor(), serial);
}

// Runs of the board within one second, as when two nodes' callers log off
// together, before the tosser tosses: the second run's two callers take
// serials ahead of the clock, which the third run's caller must not take
// again. Every caller reaches the area once, and none the BAD area.
TEST_F(PacketLab, RunsInOneSecondPostEachCallerOnce) {
  Board board;
  board.withSettings(Settings{"Harbour Light", "LASTON.DAT", "lastcall", "n"},
                     "ilcarea=" + lab->area("a") + "\r\nilcaddress=" + kBoard +
                         "\r\nilcpost=yes\r\nilcsystem=Linux/lab\r\nilcpkt=" + lab->node("a") +
                         "/inbound\r\nilcpktto=21:1/100\r\nilcpktpassword=" + kPassword + "\r\nilcpkttag=FSX_DAT\r\n");
  const char* const names[] = {"Ann Ames", "Bob Berg", "Cid Cruz", "Dee Dahl"};
  auto records = [&](std::size_t count) {
    std::string bytes;  // the newest first
    for (std::size_t i = count; i-- > 0;) bytes += recordBytes({.number = static_cast<int>(i + 1), .name = names[i]});
    return bytes;
  };
  // The first run as the clock turns to a new second, the others right after.
  for (const std::time_t start = std::time(nullptr); std::time(nullptr) == start;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (std::size_t count : {1, 3, 4}) {
    board.withLastCallers(records(count));
    ProcessResult run = board.run({"-q"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(dir.listing("lab/a/inbound").size(), 4 * 13 - 1);  // four packets
  lab->run("cm", {"a", "TOSS"});
  EXPECT_EQ(dir.listing("lab/a/inbound"), "");
  std::multiset<std::string> users;
  for (const JamMessage& m : readJamBase(lab->area("a"), anyText).messages) {
    std::optional<IlcRecord> record = parseIlcText(m.text);
    users.insert(record ? record->fields.user : "(unreadable)");
  }
  EXPECT_EQ(users, std::multiset<std::string>(std::begin(names), std::end(names)));
  // The tosser makes the BAD area when it first puts a message there.
  EXPECT_FALSE(std::filesystem::exists(lab->area("a", "bad") + ".jhr")) << lab->listByTheLab(lab->area("a", "bad"));
}

}  // namespace
}  // namespace briskole
