#pragma once
// Bytes written as hexadecimal digits: the random part of a temporary
// file's name.

#include <cstddef>
#include <string>

namespace briskole {

// Each byte as two lower-case hexadecimal digits.
inline std::string hexDigits(const unsigned char* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

}  // namespace briskole
