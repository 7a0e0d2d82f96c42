#include "caller/history.h"

#include <algorithm>

#include "base/ascii.h"

namespace briskole {
namespace {

bool hidden(const CallerRecord& record, const std::vector<std::string>& hide) {
  std::string name = pascalToString(record.callerName);
  return std::any_of(hide.begin(), hide.end(), [&](const std::string& h) { return sameIgnoringCase(name, h); });
}

}  // namespace

History parseHistory(std::string_view bytes) {
  History history;
  std::size_t whole = bytes.size() / kCallerRecordSize;
  history.records.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    history.records.emplace_back(bytes.substr(i * kCallerRecordSize, kCallerRecordSize));
  }
  history.droppedBytes = bytes.size() - whole * kCallerRecordSize;
  return history;
}

bool addCaller(History& history, std::string_view lastonBytes) {
  bool changed = false;
  if (!lastonBytes.empty()) {
    std::string record(lastonBytes.substr(0, kCallerRecordSize));
    record.resize(kCallerRecordSize, '\0');
    // Every run that sees the same record (cron, a watch) saw one caller.
    if (history.records.empty() || history.records.back() != record) {
      history.records.push_back(std::move(record));
      changed = true;
    }
  }
  if (history.records.size() > kHistoryLength) {
    history.records.erase(history.records.begin(),
                          history.records.end() - static_cast<std::ptrdiff_t>(kHistoryLength));
    changed = true;
  }
  return changed;
}

std::string historyBytes(const History& history) {
  std::string bytes;
  bytes.reserve(history.records.size() * kCallerRecordSize);
  for (const std::string& record : history.records) bytes += record;
  return bytes;
}

std::vector<CallerRecord> listedCallers(const History& history, const OwnSettings& settings) {
  std::vector<CallerRecord> listed;
  for (auto it = history.records.rbegin(); it != history.records.rend(); ++it) {
    if (listed.size() >= static_cast<std::size_t>(std::max(settings.count, 0))) break;
    CallerRecord record = decodeCallerRecord(*it);
    if (!hidden(record, settings.hide)) listed.push_back(record);
  }
  return listed;
}

}  // namespace briskole
