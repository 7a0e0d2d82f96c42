#pragma once
// briskole.his, the callers seen so far: a header naming the layout's
// version and when the callers last changed, then the last kHistoryLength
// entries, oldest first, each a LASTON.DAT record and the moment it was
// first seen. A file of the first layout (whole records and nothing else)
// is read as entries of unknown date.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "caller/caller_record.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {

inline constexpr std::size_t kHistoryLength = kMostRecords;
// At most this much of the file is read; a history the program wrote is
// never longer than its header and kHistoryLength entries.
inline constexpr std::size_t kHistoryReadLimit = 64 * 1024;

// "BRISKOLE.HIS v2", 1Ah (so that a listing of the file stops there), then
// the moment the callers last changed, little-endian seconds.
inline constexpr std::string_view kHistoryMagic = "BRISKOLE.HIS v";
inline constexpr std::string_view kHistoryVersion = "2\x1A";
inline constexpr std::size_t kHistoryHeaderSize = 24;
// The record, then the moment it was first seen: UTC seconds, little-endian.
inline constexpr std::size_t kHistoryEntrySize = kCallerRecordSize + 8;
// A moment that is not known: entries of the first layout, and those
// taken from LASTON.DAT when the history was started.
inline constexpr std::int64_t kUnknownMoment = std::numeric_limits<std::int64_t>::min();

struct HistoryEntry {
  std::array<char, kCallerRecordSize> record{};
  std::int64_t seen = kUnknownMoment;
  bool operator==(const HistoryEntry&) const = default;
};

struct History {
  // Oldest first; the oldest of more than kHistoryLength are not written.
  std::vector<HistoryEntry> entries;
  std::int64_t changed = kUnknownMoment;
  // Bytes after the last whole entry, dropped: the file was damaged.
  std::size_t droppedBytes = 0;
  // Read from a file of the first layout, to be written in the new one.
  bool firstLayout = false;
};

// The whole entries of the file's bytes; a part entry at the end is dropped
// and counted in droppedBytes. Fails on a header of another version, which
// a newer program wrote.
History parseHistory(std::string_view bytes);

// Starts an empty history from the records of LASTON.DAT (`lastonBytes`,
// newest first; a part record at the end is not read): at most
// kHistoryLength of them, oldest first, a record equal to the one before
// it counted once, each of unknown date. True when it added any.
bool seedHistory(History& history, std::string_view lastonBytes, std::int64_t now);

// Adds the caller whose record starts `lastonBytes` (the front of LASTON.DAT,
// padded with zeros to a whole record), first seen `now`, unless the file
// is empty or the record is the newest one already; with `collapseMinutes`
// above 0, a caller of the newest entry's name (a-z case ignored) seen at
// most that many minutes after it replaces it. True when the entries
// changed, or are more than kHistoryLength; `changed` is then `now`.
bool addCaller(History& history, std::string_view lastonBytes, std::int64_t now, int collapseMinutes = 0);

// The bytes of the file, in the new layout: the newest kHistoryLength
// entries.
std::string historyBytes(const History& history);

struct ListedCaller {
  CallerRecord record;
  std::int64_t seen;
};

// The callers to list: newest first, without the hidden ones, at most `count`.
std::vector<ListedCaller> listedCallers(const History& history, const std::vector<std::string>& hide, int count);

}  // namespace briskole
