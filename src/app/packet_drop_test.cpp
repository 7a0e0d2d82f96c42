#include "app/packet_drop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "base/failure.h"
#include "base/files.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::TempDir;

TEST(PacketDrop, APacketInTheInboundOrTheFixForIt) {
  TempDir dir;
  dir.makeDir("inbound");
  dir.write("file", "");
  checkPacketDrop(dir.file("inbound"));
  EXPECT_EQ(dir.listing("inbound"), "");
  EXPECT_TRUE(dropPacket(dir.file("inbound"), "21:1/100.1", 0x6794a1b2, "packet"));
  EXPECT_EQ(dir.listing("inbound"), "6794a1b2.pkt");

  struct Case {
    const char* name;
    std::string inbound;
    std::string fix;
  } cases[] = {
      {"missing", dir.file("missing"), "create the directory " + dir.file("missing")},
      {"a file", dir.file("file"), dir.file("file") + " is not a directory: move it away, or choose another path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plan's judgement fails as the drop itself.
    for (const std::function<void()>& drop : std::initializer_list<std::function<void()>>{
             [&] { dropPacket(c.inbound, "21:1/100.1", 1, "packet"); }, [&] { checkPacketDrop(c.inbound); }}) {
      try {
        drop();
        ADD_FAILURE() << "dropped";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.file(), c.inbound);
        EXPECT_EQ(failure.fix(), c.fix);
      }
    }
  }
}

// A packet's name is its serial: the names in the inbound tell which
// serials wait there still, whoever dropped them.
TEST(PacketDrop, TheWaitingSerialsAreThoseOfThePacketsNames) {
  TempDir dir;
  EXPECT_EQ(waitingPacketSerials(dir.file("missing")), std::vector<std::uint32_t>{});
  dir.makeDir("inbound");
  EXPECT_EQ(packetName(0x6794a1b2), "6794a1b2.pkt");
  EXPECT_EQ(packetName(1), "00000001.pkt");
  for (const char* name : {"6794a1b2.pkt", "0000ABCD.PKT", "ffffffff.Pkt",
                           // Not a serial's: what the tosser turned away, seven
                           // digits, no hexadecimal digit, another extension,
                           // another name, a drop being written.
                           "0000abcd.pkt.bad", "000abcd.pkt", "0000abcg.pkt", "0000abcd.pkx", "dupe.pkt",
                           ".briskole-21-1-100-1.pkt.0123456789abcdef.tmp"}) {
    dir.write("inbound/" + std::string(name), "");
  }
  dir.makeDir("inbound/00000002.pkt");  // a directory of that name takes the name too
  std::vector<std::uint32_t> serials = waitingPacketSerials(dir.file("inbound"));
  std::sort(serials.begin(), serials.end());
  EXPECT_EQ(serials, (std::vector<std::uint32_t>{0x2, 0xabcd, 0x6794a1b2, 0xffffffff}));
}

// Two boards share the inbound: a board's cleanup takes the leftovers of
// its own drops alone, never one another board may be writing.
TEST(PacketDrop, EachBoardClearsOnlyItsOwnLeftovers) {
  TempDir dir;
  dir.makeDir("inbound");
  const std::string inbound = dir.file("inbound");
  EXPECT_EQ(packetStandIn(inbound, "21:1/100.1"), inbound + "/briskole-21-1-100-1.pkt");
  EXPECT_EQ(packetStandIn(inbound + "/", "2:250/7"), inbound + "/briskole-2-250-7.pkt");
  const char* const left[] = {".briskole-21-1-100-1.pkt.0123456789abcdef.tmp",   // this board's
                              ".briskole-21-1-100-2.pkt.0123456789abcdef.tmp",   // another board's
                              ".briskole-21-1-100-10.pkt.0123456789abcdef.tmp",  // and another's
                              ".briskole.pkt.0123456789abcdef.tmp"};
  for (const char* name : left) dir.write("inbound/" + std::string(name), "part of a packet");
  removeLeftTemporaries({packetStandIn(inbound, "21:1/100.1")});
  EXPECT_EQ(dir.listing("inbound"),
            ".briskole-21-1-100-10.pkt.0123456789abcdef.tmp .briskole-21-1-100-2.pkt.0123456789abcdef.tmp "
            ".briskole.pkt.0123456789abcdef.tmp");
}

}  // namespace
}  // namespace briskole
