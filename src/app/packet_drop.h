#pragma once
// A board's packets left in a tosser's inbound, where the tosser takes them
// on its next toss. A packet is named after the serial of the MSGID it
// carries, so that the names in the inbound tell which serials wait there
// still: the tosser drops a message whose MSGID it has seen. Two boards may
// share one inbound: the temporary file of a drop carries the board's
// address in its name, so that one that a kill left is cleared by that
// board's next run alone, which holds that board's lock, and never taken
// for a drop another board is writing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace briskole {

// The name the packets of the board at `address` (zone:net/node or
// zone:net/node.point) stand in for while they are written into `inbound`:
// "<inbound>/briskole-21-1-100-1.pkt" for 21:1/100.1. Its leftover
// temporary files are removeLeftTemporaries's of this path.
std::string packetStandIn(const std::string& inbound, std::string_view address);

// The name of the packet whose MSGID carries `serial`: the serial's eight
// hexadecimal digits and ".pkt" ("0000abcd.pkt"), a name the tosser takes.
std::string packetName(std::uint32_t serial);

// The serials whose packets wait in `inbound`, as their names (packetName,
// in any case) tell; none when it is not there. A directory that can not
// be read fails, naming it, with what mends it.
std::vector<std::uint32_t> waitingPacketSerials(const std::string& inbound);

// Puts `packet`, made by the board at `address`, into the directory
// `inbound` as the new packet packetName(serial) (dropNewFile); false,
// leaving nothing behind, when a file has that name already. A failure
// names the directory and, where the directory is at fault, what mends it.
bool dropPacket(const std::string& inbound, std::string_view address, std::uint32_t serial, std::string_view packet);

// Fails as dropPacket would before it writes (requireDroppable), with the
// same fix; writes nothing.
void checkPacketDrop(const std::string& inbound);

}  // namespace briskole
