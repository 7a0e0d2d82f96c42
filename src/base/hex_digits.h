#pragma once
// Bytes written as hexadecimal digits: the random part of a temporary
// file's name.

#include <array>
#include <cstddef>
#include <cstring>

namespace briskole {

// Writes each byte as two lower-case hexadecimal digits to `out`, which
// has room for 2 * `size` of them.
inline void writeHexDigits(const unsigned char* bytes, std::size_t size, char* out) {
  // Both digits of a byte at once.
  static constexpr auto kPairs = [] {
    constexpr char kHex[] = "0123456789abcdef";
    std::array<char, 512> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
      pairs[2 * b] = kHex[b >> 4];
      pairs[2 * b + 1] = kHex[b & 15];
    }
    return pairs;
  }();
  for (std::size_t i = 0; i < size; ++i) {
    std::memcpy(out, &kPairs[2 * bytes[i]], 2);
    out += 2;
  }
}

}  // namespace briskole
