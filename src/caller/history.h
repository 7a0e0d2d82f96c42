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

// What mergeCallers took in.
struct HistoryMerge {
  // The callers new to the board, oldest first, each as its entry was
  // made: the records added after the newest entry found among them (or
  // folded into the newest entry); with no entry among them, record 1
  // alone, the one caller whose call is known to be new.
  std::vector<HistoryEntry> news;
  // The entries changed, or are more than kHistoryLength; `changed` is
  // then `now`.
  bool changed = false;
};

// Brings `history` up to date with the records of LASTON.DAT (`lastonBytes`,
// newest first: record 1, padded with zeros to a whole record, then every
// whole record after it, at most kHistoryLength in all). The newest entry
// that is among the records is found, and every record newer than it is
// added, oldest first, each first seen `now`. With no entry among them (a
// new file, a long gap) every record is added, of unknown date but for
// record 1, first seen `now`; a history that has no entry yet is started so,
// every date unknown. A record equal to the newest entry is the same
// caller, added once. With `collapseMinutes` above 0, a caller of the
// newest entry's name (a-z case ignored) seen at most that many minutes
// after it replaces it.
HistoryMerge mergeCallers(History& history, std::string_view lastonBytes, std::int64_t now, int collapseMinutes = 0);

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
