#pragma once
// Numbers as LASTON.DAT, the history, a JAM message base and a SAUCE
// record keep them: least significant byte first, whatever the machine.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace briskole {

// The unsigned number of sizeof(T) bytes at `from`.
template <typename T>
constexpr T readLittleEndian(const char* from) {
  static_assert(std::is_unsigned_v<T>);
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) {
    value = static_cast<T>(static_cast<std::uint64_t>(value) << 8 | static_cast<unsigned char>(from[i]));
  }
  return value;
}

// `value` in sizeof(T) bytes at `to`; returns the end of them.
template <typename T>
constexpr char* putLittleEndian(char* to, T value) {
  static_assert(std::is_unsigned_v<T>);
  for (std::size_t i = 0; i < sizeof(T); ++i) to[i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
  return to + sizeof(T);
}

inline std::uint16_t readLe16(const char* from) { return readLittleEndian<std::uint16_t>(from); }
inline std::uint32_t readLe32(const char* from) { return readLittleEndian<std::uint32_t>(from); }
inline std::uint64_t readLe64(const char* from) { return readLittleEndian<std::uint64_t>(from); }
inline char* putLe16(char* to, std::uint16_t value) { return putLittleEndian(to, value); }
inline char* putLe32(char* to, std::uint32_t value) { return putLittleEndian(to, value); }
inline char* putLe64(char* to, std::uint64_t value) { return putLittleEndian(to, value); }

}  // namespace briskole
