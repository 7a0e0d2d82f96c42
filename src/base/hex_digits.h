#pragma once
// Bytes written as hexadecimal digits: the random part of a temporary
// file's name.

#include <cstddef>

namespace briskole {

// Writes each byte as two lower-case hexadecimal digits to `out`, which
// has room for 2 * `size` of them.
inline void writeHexDigits(const unsigned char* bytes, std::size_t size, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < size; ++i) {
    *out++ = kHex[bytes[i] >> 4];
    *out++ = kHex[bytes[i] & 15];
  }
}

}  // namespace briskole
