#include "caller/history.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/little_endian.h"

namespace briskole {
namespace {

HistoryEntry entryOf(std::string_view record, std::int64_t seen) {
  HistoryEntry entry;
  std::memcpy(entry.record.data(), record.data(), std::min(record.size(), kCallerRecordSize));
  entry.seen = seen;
  return entry;
}

std::string_view nameOf(const HistoryEntry& entry) {
  std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(entry.record[4]), 36);
  return std::string_view(entry.record.data() + 5, length);
}

bool hidden(const HistoryEntry& entry, const std::vector<std::string>& hide) {
  std::string_view name = nameOf(entry);
  return std::any_of(hide.begin(), hide.end(), [&](const std::string& h) { return sameIgnoringCase(name, h); });
}

// Entries older than the newest kHistoryLength, which the file does not
// keep. They are left in memory rather than moved out, since moving the
// rest costs more than the whole list (every run with a full history
// would do it).
std::size_t extraEntries(const History& history) {
  return history.entries.size() > kHistoryLength ? history.entries.size() - kHistoryLength : 0;
}

// Whether `record` (at most a record, the rest zeros) is the record of `entry`.
bool sameRecord(const HistoryEntry& entry, std::string_view record) {
  if (std::memcmp(entry.record.data(), record.data(), record.size()) != 0) return false;
  return std::all_of(entry.record.begin() + static_cast<std::ptrdiff_t>(record.size()), entry.record.end(),
                     [](char c) { return c == '\0'; });
}

// Puts `entry` in as the newest, unless it is the newest already; a board's
// own calls, one after another within the window, are one entry. True when
// it went in.
bool takeIn(History& history, const HistoryEntry& entry, int collapseMinutes) {
  HistoryEntry* newest = history.entries.empty() ? nullptr : &history.entries.back();
  // Every run that sees the same record (cron, a watch) saw one caller.
  if (newest != nullptr && newest->record == entry.record) return false;
  bool folded = collapseMinutes > 0 && newest != nullptr && newest->seen != kUnknownMoment &&
                entry.seen != kUnknownMoment && entry.seen >= newest->seen &&
                entry.seen - newest->seen <= std::int64_t{collapseMinutes} * 60 &&
                sameIgnoringCase(nameOf(*newest), nameOf(entry));
  if (folded) {
    *newest = entry;
  } else {
    history.entries.push_back(entry);
  }
  return true;
}

}  // namespace

History parseHistory(std::string_view bytes) {
  History history;
  std::size_t entrySize = kHistoryEntrySize;
  if (bytes.substr(0, kHistoryMagic.size()) == kHistoryMagic) {
    std::string_view version = bytes.substr(kHistoryMagic.size(), kHistoryVersion.size());
    if (version == kHistoryVersion && bytes.size() < kHistoryHeaderSize) {
      // A header cut short holds no entry.
      history.droppedBytes = bytes.size();
      return history;
    }
    if (version != kHistoryVersion) {
      std::string_view named = bytes.substr(kHistoryMagic.size(), 8);
      named = named.substr(0, named.find('\x1A'));
      fail(kHistoryFileName, "read",
           "its header names the layout \"v" + std::string(named) + "\", which this program does not know");
    }
    // Moments are kept as little-endian 64-bit numbers.
    history.changed =
        static_cast<std::int64_t>(readLe64(bytes.data() + kHistoryMagic.size() + kHistoryVersion.size()));
    bytes.remove_prefix(kHistoryHeaderSize);
  } else {
    entrySize = kCallerRecordSize;
    history.firstLayout = !bytes.empty();
  }
  std::size_t whole = bytes.size() / entrySize;
  // Room for the caller a run adds.
  history.entries.reserve(whole + 1);
  for (std::size_t i = 0; i < whole; ++i) {
    const char* at = bytes.data() + i * entrySize;
    std::int64_t seen =
        entrySize == kHistoryEntrySize ? static_cast<std::int64_t>(readLe64(at + kCallerRecordSize)) : kUnknownMoment;
    // Copied straight into its place in the vector, not through a copy.
    HistoryEntry& entry = history.entries.emplace_back();
    std::memcpy(entry.record.data(), at, kCallerRecordSize);
    entry.seen = seen;
  }
  history.droppedBytes = bytes.size() - whole * entrySize;
  return history;
}

HistoryMerge mergeCallers(History& history, std::string_view lastonBytes, std::int64_t now, int collapseMinutes) {
  HistoryMerge merge;
  const std::size_t whole = lastonBytes.size() / kCallerRecordSize;
  const std::size_t records = std::min(lastonBytes.empty() ? 0 : std::max<std::size_t>(whole, 1), kHistoryLength);
  auto recordAt = [&](std::size_t i) { return lastonBytes.substr(i * kCallerRecordSize, kCallerRecordSize); };
  // The newest entry among the records, and the first place it holds
  // there: the records before that place are the callers since.
  std::size_t since = records;
  bool found = false;
  for (auto entry = history.entries.rbegin(); entry != history.entries.rend() && !found; ++entry) {
    for (std::size_t i = 0; i < records && !found; ++i) {
      if (sameRecord(*entry, recordAt(i))) {
        since = i;
        found = true;
      }
    }
  }
  bool any = false;
  if (found) {
    for (std::size_t i = since; i-- > 0;) {
      HistoryEntry entry = entryOf(recordAt(i), now);
      if (!takeIn(history, entry, collapseMinutes)) continue;
      any = true;
      merge.news.push_back(entry);
    }
  } else if (records > 0) {
    // Only record 1's call is known to be new: when the others came is not
    // known, nor whether the board saw them before.
    const std::int64_t newest = history.entries.empty() ? kUnknownMoment : now;
    for (std::size_t i = records; i-- > 0;) {
      HistoryEntry entry = entryOf(recordAt(i), i == 0 ? newest : kUnknownMoment);
      if (takeIn(history, entry, collapseMinutes)) {
        any = true;
      } else if (i == 0) {
        // Record 1 repeats record 2: one caller, the newest.
        history.entries.back().seen = newest;
      }
    }
    merge.news.push_back(history.entries.back());
  }
  merge.changed = any || extraEntries(history) > 0;
  if (merge.changed) history.changed = now;
  return merge;
}

// The header is the magic, the version and one moment.
static_assert(kHistoryHeaderSize == kHistoryMagic.size() + kHistoryVersion.size() + 8);

std::string historyBytes(const History& history) {
  std::size_t extra = extraEntries(history);
  // Made at its whole size and filled in place, rather than appended to
  // twice for each entry.
  std::string bytes(kHistoryHeaderSize + (history.entries.size() - extra) * kHistoryEntrySize, '\0');
  char* at = std::copy(kHistoryMagic.begin(), kHistoryMagic.end(), bytes.data());
  at = std::copy(kHistoryVersion.begin(), kHistoryVersion.end(), at);
  putLe64(at, static_cast<std::uint64_t>(history.changed));
  at += 8;
  for (auto it = history.entries.begin() + static_cast<std::ptrdiff_t>(extra); it != history.entries.end(); ++it) {
    std::memcpy(at, it->record.data(), kCallerRecordSize);
    putLe64(at + kCallerRecordSize, static_cast<std::uint64_t>(it->seen));
    at += kHistoryEntrySize;
  }
  return bytes;
}

std::vector<ListedCaller> listedCallers(const History& history, const std::vector<std::string>& hide, int count) {
  std::vector<ListedCaller> listed;
  std::size_t most = static_cast<std::size_t>(std::max(count, 0));
  listed.reserve(std::min(most, history.entries.size()));
  for (auto it = history.entries.rbegin(); it != history.entries.rend() && listed.size() < most; ++it) {
    if (hidden(*it, hide)) continue;
    listed.push_back({decodeCallerRecord(std::string_view(it->record.data(), it->record.size())), it->seen});
  }
  return listed;
}

}  // namespace briskole
