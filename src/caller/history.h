#pragma once
// briskole.his, the callers seen so far: the last kHistoryLength records of
// LASTON.DAT, oldest first, each the same 92 bytes, with nothing between them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "caller/caller_record.h"
#include "config/own_settings.h"

namespace briskole {

inline constexpr char kHistoryFileName[] = "briskole.his";
inline constexpr std::size_t kHistoryLength = 100;
// At most this much of the file is read; a history the program wrote is
// never longer than kHistoryLength records.
inline constexpr std::size_t kHistoryReadLimit = 64 * 1024;

struct History {
  // Oldest first; each exactly kCallerRecordSize bytes.
  std::vector<std::string> records;
  // Bytes after the last whole record, dropped: the file was damaged.
  std::size_t droppedBytes = 0;
};

// The whole records of the file's bytes; a part record at the end is dropped
// and counted in droppedBytes.
History parseHistory(std::string_view bytes);

// Adds the caller whose record starts `lastonBytes` (the front of LASTON.DAT,
// padded with zeros to a whole record) unless the file is empty or the record
// is the newest one already, then keeps the newest kHistoryLength. True when
// the records changed.
bool addCaller(History& history, std::string_view lastonBytes);

// The bytes of the file: the records, oldest first.
std::string historyBytes(const History& history);

// The callers to list: newest first, without the hidden ones, at most `count`.
std::vector<CallerRecord> listedCallers(const History& history, const OwnSettings& settings);

}  // namespace briskole
