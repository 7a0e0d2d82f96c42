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

}  // namespace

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
