#pragma once
// The first 92-byte record of the BBS's last-callers file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace briskole {

inline constexpr std::size_t kCallerRecordSize = 92;
// The most records a run reads of the last-callers file: those of a
// history that is started (9,200 bytes).
inline constexpr std::size_t kMostRecords = 100;

struct CallerRecord {
  std::int32_t callerNumber = 0;
  std::array<unsigned char, 37> callerName{};
  std::array<unsigned char, 31> location{};
  std::array<unsigned char, 6> speedText{};
  std::array<unsigned char, 9> logonTime{};
  std::int16_t newUserFlag = 0;
};

// Decodes a record from up to 92 bytes; bytes that are not there read as zero.
CallerRecord decodeCallerRecord(std::string_view bytes);

// Record 1 of the last-callers file as a run read it, and the records after
// it when they were asked for.
struct LastCaller {
  std::string bytes;     // as stored: up to 92 bytes a record, none when the file is empty
  bool missing = false;  // no such file in its directory: it reads as no bytes (a run creates it empty)
  std::string foundAs;   // the name it was opened under, by the case rule
  CallerRecord record() const { return decodeCallerRecord(bytes); }
};

// Reads the first `records` records (at most kMostRecords) of the file at
// `lastonPath` (found by the case rule; a regular file). A missing file in
// an existing directory reads as no bytes and is not created; a missing
// directory, and any other failure to open or read, fails.
LastCaller readLastCaller(const std::string& lastonPath, std::size_t records = 1);

// The text of a length-prefixed field: its length byte, then storage; a
// length past the storage reads as all of it.
template <std::size_t N>
std::string_view pascalText(const std::array<unsigned char, N>& field) {
  std::size_t length = field[0] < N - 1 ? field[0] : N - 1;
  return std::string_view(reinterpret_cast<const char*>(field.data()) + 1, length);
}
template <std::size_t N>
std::string pascalToString(const std::array<unsigned char, N>& field) {
  return std::string(pascalText(field));
}

}  // namespace briskole
