#pragma once
// Numbers as LASTON.DAT, the history, a JAM message base, an FTN packet
// and a SAUCE record keep them: least significant byte first, whatever the
// machine.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace briskole {

// `value` with its bytes in the other order.
template <typename T>
constexpr T reversedBytes(T value) {
  T reversed = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    reversed = static_cast<T>(static_cast<std::uint64_t>(reversed) << 8 | (static_cast<std::uint64_t>(value) >> (8 * i) & 0xFF));
  }
  return reversed;
}

// The unsigned number of sizeof(T) bytes at `from`.
template <typename T>
T readLittleEndian(const char* from) {
  static_assert(std::is_unsigned_v<T>);
  T value;
  std::memcpy(&value, from, sizeof value);
  return std::endian::native == std::endian::little ? value : reversedBytes(value);
}

// `value` in sizeof(T) bytes at `to`; returns the end of them.
template <typename T>
char* putLittleEndian(char* to, T value) {
  static_assert(std::is_unsigned_v<T>);
  if (std::endian::native != std::endian::little) value = reversedBytes(value);
  std::memcpy(to, &value, sizeof value);
  return to + sizeof value;
}

inline std::uint16_t readLe16(const char* from) { return readLittleEndian<std::uint16_t>(from); }
inline std::uint32_t readLe32(const char* from) { return readLittleEndian<std::uint32_t>(from); }
inline std::uint64_t readLe64(const char* from) { return readLittleEndian<std::uint64_t>(from); }
inline char* putLe16(char* to, std::uint16_t value) { return putLittleEndian(to, value); }
inline char* putLe32(char* to, std::uint32_t value) { return putLittleEndian(to, value); }
inline char* putLe64(char* to, std::uint64_t value) { return putLittleEndian(to, value); }

// The low `bytes` (1 to 4) bytes of `value` appended to `out`, lowest first.
inline void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  char all[4];
  putLe32(all, value);
  out.append(all, static_cast<std::size_t>(bytes));
}

}  // namespace briskole
