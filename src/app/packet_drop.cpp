#include "app/packet_drop.h"

#include "app/output_fixes.h"
#include "base/files.h"

namespace briskole {

std::string dropPacket(const std::string& inbound, std::string_view packet) {
  try {
    return dropNewFile(inbound, ".pkt", packet);
  } catch (const Failure& failure) {
    std::string fix = directoryFix(inbound);
    if (fix.empty()) throw;
    throw failure.withFix(fix);
  }
}

}  // namespace briskole
