// The board's post as a packet, through the FTN lab's real tosser and
// mailer: dropped into node a's inbound, tossed into node a's echo area,
// sent to node b and tossed there, with every field as it was posted; and
// what the tosser turns away.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>

#include "app/interbbs_update.h"
#include "app/packet_drop.h"
#include "bulletin/ilc_list.h"
#include "caller/caller_record.h"
#include "caller/ftn_packet.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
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

  std::string drop(const std::string& packet) { return dropPacket(lab->node("a") + "/inbound", kBoard, packet); }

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
  drop(ftnPacket(post, PacketRoute{"FSX_DAT", kNodeA, kPassword}, serial));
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
  IlcRead atB = readIlcArea(lab->area("b"), std::time(nullptr));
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
    std::string name = drop(ftnPacket(post, c.route, serial));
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
  EXPECT_NE(drop(packet), drop(packet));
  lab->run("cm", {"a", "TOSS"});
  const std::string msgid = ftnMsgid(kBoard, serial);
  EXPECT_EQ(withMsgid("a", msgid).size(), 1u);
  EXPECT_EQ(withMsgid("a", msgid, "bad").size(), 1u);
  lab->run("run");
  EXPECT_EQ(withMsgid("b", msgid).size(), 1u);

  // The next post of the board takes the next serial, seen in the area.
  EXPECT_GT(serialFor(), serial);
}

}  // namespace
}  // namespace briskole
