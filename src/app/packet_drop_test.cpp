#include "app/packet_drop.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::TempDir;

TEST(PacketDrop, APacketInTheInboundOrTheFixForIt) {
  TempDir dir;
  dir.makeDir("inbound");
  dir.write("file", "");
  std::string name = dropPacket(dir.file("inbound"), "packet");
  EXPECT_EQ(dir.listing("inbound"), name);
  EXPECT_TRUE(name.ends_with(".pkt")) << name;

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
    try {
      dropPacket(c.inbound, "packet");
      ADD_FAILURE() << "dropped";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.file(), c.inbound);
      EXPECT_EQ(failure.fix(), c.fix);
    }
  }
}

}  // namespace
}  // namespace briskole
