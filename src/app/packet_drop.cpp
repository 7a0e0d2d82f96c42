#include "app/packet_drop.h"

#include "app/output_fixes.h"
#include "base/ascii.h"
#include "base/files.h"
#include "base/hex_digits.h"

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

std::string packetName(std::uint32_t serial) { return serialDigits(serial) + std::string(kPacketExtension); }

std::vector<std::uint32_t> waitingPacketSerials(const std::string& inbound) {
  std::vector<std::string> names;
  try {
    names = withInboundFix(inbound, [&] { return namesIn(inbound); });
  } catch (const Failure& failure) {
    if (!failure.fix().empty()) throw;
    // A directory a drop may write, but not read.
    throw failure.withFix("let the user that runs briskole read " + inbound +
                          ", where a run looks for its packets still waiting");
  }
  std::vector<std::uint32_t> serials;
  for (const std::string& name : names) {
    std::string_view view(name);
    if (view.size() != 8 + kPacketExtension.size() || !sameIgnoringCase(view.substr(8), kPacketExtension)) continue;
    if (std::optional<std::uint32_t> serial = serialOfDigits(view.substr(0, 8))) serials.push_back(*serial);
  }
  return serials;
}

bool dropPacket(const std::string& inbound, std::string_view address, std::uint32_t serial, std::string_view packet) {
  const std::string standIn = standInName(address) + std::string(kPacketExtension);
  return withInboundFix(inbound, [&] { return dropNewFile(inbound, packetName(serial), packet, standIn); });
}

void checkPacketDrop(const std::string& inbound) {
  withInboundFix(inbound, [&] { requireDroppable(inbound); });
}

}  // namespace briskole
