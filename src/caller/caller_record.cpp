#include "caller/caller_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/failure.h"
#include "base/files.h"
#include "base/little_endian.h"

namespace briskole {
namespace {

template <std::size_t N>
void copyField(std::array<unsigned char, N>& field, const unsigned char* record, std::size_t offset) {
  std::memcpy(field.data(), record + offset, N);
}

// The fields of one whole record of kCallerRecordSize bytes at `raw`.
CallerRecord decodeWholeRecord(const unsigned char* raw) {
  CallerRecord record;
  record.callerNumber = static_cast<std::int32_t>(readLe32(reinterpret_cast<const char*>(raw)));
  copyField(record.callerName, raw, 4);
  copyField(record.location, raw, 43);
  copyField(record.speedText, raw, 74);
  copyField(record.logonTime, raw, 80);
  record.newUserFlag = static_cast<std::int16_t>(readLe16(reinterpret_cast<const char*>(raw) + 90));
  return record;
}

// The doubts about the text field `what`, of N bytes.
template <std::size_t N>
void textDoubts(const std::array<unsigned char, N>& field, const char* what, std::vector<std::string>& doubts) {
  std::string name = std::string("the ") + what;
  if (field[0] > N - 1) {
    doubts.push_back(name + "'s length byte is " + std::to_string(field[0]) + ", beyond its " +
                     std::to_string(N - 1) + " bytes");
  }
  std::string_view text = pascalText(field);
  auto control = std::find_if(text.begin(), text.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
  if (control != text.end()) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto b = static_cast<unsigned char>(*control);
    doubts.push_back(name + " holds the control byte " + kHex[b >> 4] + kHex[b & 15] + "h");
  }
}

}  // namespace

std::vector<std::string> layoutDoubts(const CallerRecord& record) {
  std::vector<std::string> doubts;
  if (record.callerNumber < 0 || record.callerNumber > kMostCallerNumber) {
    doubts.push_back("the caller number is " + std::to_string(record.callerNumber) + ", outside 0 to 100,000,000");
  }
  textDoubts(record.callerName, "name", doubts);
  textDoubts(record.location, "location", doubts);
  textDoubts(record.speedText, "speed", doubts);
  textDoubts(record.logonTime, "logon time", doubts);
  std::string_view time = pascalText(record.logonTime);
  if (std::none_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    doubts.push_back("the logon time holds no digit");
  }
  if (record.newUserFlag < -1 || record.newUserFlag > 1) {
    doubts.push_back("the new-user flag is " + std::to_string(record.newUserFlag) + ", not 0, 1 or -1");
  }
  return doubts;
}

CallerRecord decodeCallerRecord(std::string_view bytes) {
  // A whole record, as every one in the history is, is read where it lies.
  if (bytes.size() >= kCallerRecordSize) return decodeWholeRecord(reinterpret_cast<const unsigned char*>(bytes.data()));
  unsigned char raw[kCallerRecordSize] = {};
  if (!bytes.empty()) std::memcpy(raw, bytes.data(), bytes.size());
  return decodeWholeRecord(raw);
}

LastCaller readLastCaller(const std::string& lastonPath, std::size_t records) {
  LastCaller last;
  FileHandle file;
  switch (openForReading(lastonPath, file)) {
    case LookupResult::opened: break;
    case LookupResult::missing: last.missing = true; return last;
    case LookupResult::noDirectory:
      try {
        failLookup(lastonPath, "open", LookupResult::noDirectory);
      } catch (const Failure& failure) {
        throw failure.withFix("create the directory " + directoryOf(lastonPath) + ", or give CONFIG the BBS's own path");
      }
  }
  last.foundAs = file.path();
  // Read on the stack, so that only the bytes that are there are copied.
  char bytes[kCallerRecordSize * kMostRecords];
  last.bytes.assign(bytes, file.readUpTo(bytes, kCallerRecordSize * std::min(records, kMostRecords)));
  file.close();
  return last;
}

}  // namespace briskole
