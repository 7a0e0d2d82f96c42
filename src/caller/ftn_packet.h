#pragma once
// An FTN packet of type 2+ (the stored layout every tosser imports from
// its inbound) holding one echomail message: a post for a board whose echo
// area lives in a base the program does not write itself.

#include <cstdint>
#include <string>
#include <string_view>

#include "caller/jam_base.h"
#include "config/ftn_values.h"

namespace briskole {

inline constexpr std::size_t kPacketHeaderSize = 58;

// Where a packet goes and how it passes the tosser's check.
struct PacketRoute {
  std::string areaTag;   // the echo area, isAreaTag
  FtnAddress tosser;     // the address of the tosser the packet is for
  std::string password;  // isPacketPassword; empty: none
};

// The bytes of a packet from `post.originAddress` to `route.tosser` that
// holds `post` as one packed echomail message of `route.areaTag`: its
// sender, receiver and subject (each cut to the field's 35 bytes, 71 for
// the subject), written at `post.dateWritten`, and the text "AREA:<tag>",
// the MSGID of `serial` (ftnMsgid) and the PID as kludges, then
// `post.text` (its lines ended by CR, the tear and origin lines last).
// The packet's own date is the post's. A zero byte, which would end a
// field early, is left out of every text. Fails, naming no file, when the
// origin address, the tag or the password is not one the settings take.
std::string ftnPacket(const JamPost& post, const PacketRoute& route, std::uint32_t serial);

}  // namespace briskole
