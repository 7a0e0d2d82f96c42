#pragma once
// Numbers in the little-endian order of the DOS-era files the program
// reads and writes, whatever the machine's own order.

#include <cstdint>
#include <string>

namespace briskole {

// Appends the low `bytes` bytes of `value` to `out`, lowest first.
inline void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace briskole
