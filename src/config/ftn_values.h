#pragma once
// The FTN values a board's settings hold: its address and the tosser's,
// an echo area's tag and a packet's password. The settings reader checks
// them with these, and the packet writer takes them as they are read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace briskole {

// zone:net/node.point; a node's point is 0.
struct FtnAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
  bool operator==(const FtnAddress&) const = default;
};

// The address `text` writes as zone:net/node or zone:net/node.point:
// decimal numbers of at most five digits up to 65535, the zone at least
// 1. Nullopt for anything else (a domain, blanks, a missing part).
std::optional<FtnAddress> parseFtnAddress(std::string_view text);

// True when parseFtnAddress reads `text`.
bool isFtnAddress(std::string_view text);

// True when `text` can be an echo area's tag in a packet's AREA: line:
// one or more printable ASCII bytes, no blank among them.
bool isAreaTag(std::string_view text);

// A packet's password fills an 8-byte field of its header.
inline constexpr std::size_t kPacketPasswordMax = 8;

// True when `text` fits a packet's password field: at most
// kPacketPasswordMax bytes (none is no password).
bool isPacketPassword(std::string_view text);

}  // namespace briskole
