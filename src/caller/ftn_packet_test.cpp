#include "caller/ftn_packet.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "support/jam_area.h"

namespace briskole {
namespace {

using namespace std::string_literals;

// 2027-01-03 07:49:55 on the board's clock.
constexpr std::uint32_t kSunday = 1798962595;

JamPost post() {
  JamPost p = testing::ilcJamPost("Hello\r--- BRISKOLE 1.20\r * Origin: Board (2:300/30.4)\r");
  p.originAddress = "2:300/30.4";
  p.dateWritten = kSunday;
  return p;
}

PacketRoute route() { return PacketRoute{"FSX_DAT", FtnAddress{3, 260, 40, 5}, "pktpw"}; }

TEST(FtnPacket, HoldsThePostAsOnePackedEchomailMessage) {
  // Every number of the two addresses differs, so that a field taken from
  // the wrong one shows; the origin's net is over 255 for the byte order.
  const std::string header =
      "\x1E\x00"s          // origin node 30
      "\x28\x00"s          // destination node 40
      "\xEB\x07"s          // year 2027
      "\x00\x00"s          // month, January counted from 0
      "\x03\x00"s          // day
      "\x07\x00"s          // hour
      "\x31\x00"s          // minute 49
      "\x37\x00"s          // second 55
      "\x00\x00"s          // baud
      "\x02\x00"s          // packet type 2
      "\x2C\x01"s          // origin net 300
      "\x04\x01"s          // destination net 260
      "\xFE\x01"s          // no product code; major version 1
      "pktpw\x00\x00\x00"s  // password
      "\x02\x00"s          // origin zone
      "\x03\x00"s          // destination zone
      "\x00\x00"s          // auxiliary net
      "\x00\x01"s          // capability word, swapped
      "\x00\x14"s          // product code high; minor version 20
      "\x01\x00"s          // capability word: type 2+
      "\x02\x00\x03\x00"s  // the zones again
      "\x04\x00"s          // origin point
      "\x05\x00"s          // destination point
      "\x00\x00\x00\x00"s;  // product data
  ASSERT_EQ(header.size(), kPacketHeaderSize);
  const std::string message =
      "\x02\x00"s                                // packed message
      "\x1E\x00\x28\x00\x2C\x01\x04\x01"s        // origin node, destination node, origin net, destination net
      "\x00\x00\x00\x00"s                        // attributes, cost
      "03 Jan 27  07:49:55\x00"s                 // date
      "ALL\x00ibbslastcall\x00ibbslastcall-data\x00"s
      "AREA:FSX_DAT\r\x01MSGID: 2:300/30.4 6789abcd\r\x01PID: BRISKOLE 1.20\r"
      "Hello\r--- BRISKOLE 1.20\r * Origin: Board (2:300/30.4)\r\x00"s;
  EXPECT_EQ(ftnPacket(post(), route(), 0x6789ABCD), header + message + "\x00\x00"s);
}

TEST(FtnPacket, FieldsAtTheirEdges) {
  struct Case {
    const char* name;
    JamPost post;
    PacketRoute route;
    std::size_t at;
    std::string bytes;
  };
  JamPost longNames = post();
  longNames.sender = std::string(40, 's');
  longNames.subject = std::string(80, 'j');
  JamPost node = post();
  node.originAddress = "2:300/30";
  PacketRoute noPassword = route();
  noPassword.password = "";
  PacketRoute fullPassword = route();
  fullPassword.password = "12345678";
  const std::size_t names = kPacketHeaderSize + 14 + 20;
  const Case cases[] = {
      {"names and subject cut to their fields", longNames, route(), names,
       "ALL\0"s + std::string(35, 's') + '\0' + std::string(71, 'j') + "\0AREA:"s},
      {"a node has point 0", node, route(), 50, "\x00\x00\x05\x00"s},
      {"no password", post(), noPassword, 26, std::string(8, '\0') + "\x02\x00"s},
      {"a password of 8 bytes fills the field", post(), fullPassword, 26, "12345678\x02\x00"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string packet = ftnPacket(c.post, c.route, 1);
    EXPECT_EQ(packet.substr(c.at, c.bytes.size()), c.bytes);
    EXPECT_TRUE(packet.ends_with("\r\x00\x00\x00"s));
  }
}

TEST(FtnPacket, WhatNoPacketIsMadeOf) {
  struct Case {
    const char* name;
    std::string origin;
    std::string tag;
    std::string password;
    std::string text;
    const char* cause;
  };
  const Case cases[] = {
      {"no address", "21:1", "FSX_DAT", "", "x\r", "the board's address \"21:1\" is no FTN address"},
      {"a blank in the tag", "21:1/100", "FSX DAT", "", "x\r",
       "the area tag \"FSX DAT\" is not printable ASCII without blanks"},
      {"no tag", "21:1/100", "", "", "x\r", "the area tag \"\" is not printable ASCII without blanks"},
      {"a tag beyond ASCII", "21:1/100", "FSX\x84", "", "x\r",
       "the area tag \"FSX\x84\" is not printable ASCII without blanks"},
      {"a password of 9 bytes", "21:1/100", "FSX_DAT", "123456789", "x\r",
       "the packet password is longer than 8 bytes"},
      {"a zero byte in the text", "21:1/100", "FSX_DAT", "", "x\0y\r"s, "the post's text holds a zero byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JamPost p = post();
    p.originAddress = c.origin;
    p.text = c.text;
    try {
      ftnPacket(p, PacketRoute{c.tag, FtnAddress{21, 1, 100, 0}, c.password}, 1);
      ADD_FAILURE() << "a packet was made";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.cause(), c.cause);
    }
  }
}

}  // namespace
}  // namespace briskole
