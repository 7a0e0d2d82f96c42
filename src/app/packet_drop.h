#pragma once
// A board's packets left in a tosser's inbound, where the tosser takes them
// on its next toss. Two boards may share one inbound: the temporary file of
// a drop carries the board's address in its name, so that one that a kill
// left is cleared by that board's next run alone, which holds that board's
// lock, and never taken for a drop another board is writing.

#include <string>
#include <string_view>

namespace briskole {

// The name the packets of the board at `address` (zone:net/node or
// zone:net/node.point) stand in for while they are written into `inbound`:
// "<inbound>/briskole-21-1-100-1.pkt" for 21:1/100.1. Its leftover
// temporary files are removeLeftTemporaries's of this path.
std::string packetStandIn(const std::string& inbound, std::string_view address);

// Puts `packet`, made by the board at `address`, into the directory
// `inbound` as a new packet (dropNewFile with the .pkt name the tosser
// looks for) and returns its name there. A failure names the directory
// and, where the directory is at fault, what mends it.
std::string dropPacket(const std::string& inbound, std::string_view address, std::string_view packet);

// Fails as dropPacket would before it writes (requireDroppable), with the
// same fix; writes nothing.
void checkPacketDrop(const std::string& inbound);

}  // namespace briskole
