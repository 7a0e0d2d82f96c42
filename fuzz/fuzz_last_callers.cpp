// Any bytes as BRISKOLE's own lines of briskole.cfg and as briskole.his
// (the first byte says where one ends and the other starts): the lines
// read cleanly or fail; the history keeps whole entries and reads back as
// written; the same bytes merged in as LASTON.DAT keep it at most 100
// entries, record 1 the newest once any caller is new; the listed callers
// are at most `count`, none of them hidden; and every list keeps to its
// rows.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/ascii.h"
#include "base/failure.h"
#include "bulletin/list_bulletins.h"
#include "caller/caller_fields.h"
#include "caller/history.h"
#include "config/own_settings.h"

using namespace briskole;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t split = std::min<std::size_t>(data[0] * 4, bytes.size());
  OwnSettings own;
  try {
    own = parseOwnSettings(bytes.substr(0, split), 5);
  } catch (const Failure&) {
    own = OwnSettings{};
  }
  if (own.count < kListCountMin || own.count > kListCountMax) std::abort();

  std::string_view rest = bytes.substr(split);
  History history;
  try {
    history = parseHistory(rest);
  } catch (const Failure&) {
    // Only a header naming another version fails.
    if (rest.substr(0, kHistoryMagic.size()) != kHistoryMagic) std::abort();
    return 0;
  }
  std::size_t entrySize = history.firstLayout || rest.empty() ? kCallerRecordSize : kHistoryEntrySize;
  std::size_t header = rest.size() - history.droppedBytes - history.entries.size() * entrySize;
  if (header != 0 && header != kHistoryHeaderSize) std::abort();
  if (history.droppedBytes >= std::max(entrySize, kHistoryHeaderSize)) std::abort();
  // The bytes written are read back as the same history.
  History again = parseHistory(historyBytes(history));
  std::size_t kept = std::min(history.entries.size(), kHistoryLength);
  if (!std::equal(again.entries.begin(), again.entries.end(), history.entries.end() - static_cast<long>(kept),
                  history.entries.end()) ||
      again.entries.size() != kept || again.droppedBytes != 0 || again.firstLayout) {
    std::abort();
  }
  // The same bytes as LASTON.DAT: the callers new to the history end with
  // record 1, which is then its newest entry.
  std::string newest(rest.substr(0, std::min(rest.size(), kCallerRecordSize)));
  HistoryMerge merge = mergeCallers(history, rest, 1000000, own.collapse);
  if (historyBytes(history).size() > kHistoryHeaderSize + kHistoryLength * kHistoryEntrySize) std::abort();
  if (!merge.news.empty() && (newest.empty() || !merge.changed ||
                              std::string_view(history.entries.back().record.data(), newest.size()) != newest ||
                              !(merge.news.back() == history.entries.back()) || history.changed != 1000000)) {
    std::abort();
  }

  std::vector<ListedCaller> listedEntries = listedCallers(history, own.hide, own.count);
  if (listedEntries.size() > static_cast<std::size_t>(own.count)) std::abort();
  std::vector<CallerRecord> listed;
  for (const ListedCaller& caller : listedEntries) listed.push_back(caller.record);
  Settings settings{"My BBS", "LASTON.DAT", "text/lastcall", "y"};
  std::vector<CallerFields> fields;
  for (const CallerRecord& record : listed) {
    std::string name = pascalToString(record.callerName);
    for (const std::string& hidden : own.hide) {
      if (sameIgnoringCase(name, hidden)) std::abort();
    }
    try {
      fields.push_back(deriveCallerFields(record, settings));
    } catch (const Failure&) {
    }
  }
  for (const std::string& list : {asciiList(settings, fields), ripList(settings, fields), ansiList(settings, fields)}) {
    if (list.find('\x1a') != std::string::npos) std::abort();
  }
  // Each row of the plain list stays within the 80 columns of a screen.
  std::string plain = asciiList(settings, fields);
  for (std::size_t start = 0; start < plain.size();) {
    std::size_t end = plain.find("\r\n", start);
    if (end == std::string::npos) end = plain.size();
    if (end - start > 80) std::abort();
    start = end + 2;
  }
  return 0;
}
