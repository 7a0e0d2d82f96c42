#pragma once
// A packet left in a tosser's inbound, where the tosser takes it on its
// next toss.

#include <string>
#include <string_view>

namespace briskole {

// Puts `packet` into the directory `inbound` as a new packet (dropNewFile
// with the .pkt name the tosser looks for) and returns its name there.
// A failure names the directory and, where the directory is at fault,
// what mends it.
std::string dropPacket(const std::string& inbound, std::string_view packet);

}  // namespace briskole
