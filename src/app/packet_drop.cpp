#include "app/packet_drop.h"

#include "app/output_fixes.h"
#include "base/files.h"

namespace briskole {
namespace {

constexpr std::string_view kPacketExtension = ".pkt";

// The inbound's failure with the fix of the directory, where there is one.
template <typename Step>
auto withInboundFix(const std::string& inbound, Step step) {
  try {
    return step();
  } catch (const Failure& failure) {
    std::string fix = directoryFix(inbound);
    if (fix.empty()) throw;
    throw failure.withFix(fix);
  }
}

// "briskole-21-1-100-1": the address's numbers, which no file name
// refuses.
std::string standInName(std::string_view address) {
  std::string name = std::string(kDropStandIn) + "-";
  for (char c : address) name += c >= '0' && c <= '9' ? c : '-';
  return name;
}

}  // namespace

std::string packetStandIn(const std::string& inbound, std::string_view address) {
  // Joined by "/", which the cleanup takes the last name after on every
  // system.
  std::string path = inbound;
  if (path.back() != '/') path += '/';
  return path + standInName(address) + std::string(kPacketExtension);
}

std::string dropPacket(const std::string& inbound, std::string_view address, std::string_view packet) {
  return withInboundFix(inbound, [&] { return dropNewFile(inbound, kPacketExtension, packet, standInName(address)); });
}

void checkPacketDrop(const std::string& inbound) {
  withInboundFix(inbound, [&] { requireDroppable(inbound); });
}

}  // namespace briskole
