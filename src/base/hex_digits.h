#pragma once
// Bytes written as hexadecimal digits: the random part of a temporary
// file's name; and a serial of eight of them, as a MSGID and a packet's
// name carry one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// A serial as its eight lower-case hexadecimal digits ("0000abcd").
inline std::string serialDigits(std::uint32_t serial) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(serial >> 24), static_cast<unsigned char>(serial >> 16),
                                  static_cast<unsigned char>(serial >> 8), static_cast<unsigned char>(serial)};
  std::string digits(8, '0');
  writeHexDigits(bytes, sizeof bytes, digits.data());
  return digits;
}

// The serial `text` stands for when it is exactly eight hexadecimal
// digits, of either case; nullopt for anything else.
inline std::optional<std::uint32_t> serialOfDigits(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace briskole
