#include "caller/caller_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/directory_state.h"
#include "base/failure.h"
#include "base/files.h"

namespace briskole {
namespace {

template <std::size_t N>
void copyField(std::array<unsigned char, N>& field, const unsigned char* record, std::size_t offset) {
  std::memcpy(field.data(), record + offset, N);
}

}  // namespace

CallerRecord decodeCallerRecord(std::string_view bytes) {
  unsigned char raw[kCallerRecordSize] = {};
  std::memcpy(raw, bytes.data(), std::min(bytes.size(), kCallerRecordSize));
  CallerRecord record;
  record.callerNumber = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw[0]) |
                                                  static_cast<std::uint32_t>(raw[1]) << 8 |
                                                  static_cast<std::uint32_t>(raw[2]) << 16 |
                                                  static_cast<std::uint32_t>(raw[3]) << 24);
  copyField(record.callerName, raw, 4);
  copyField(record.location, raw, 43);
  copyField(record.speedText, raw, 74);
  copyField(record.logonTime, raw, 80);
  record.newUserFlag = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[90] | raw[91] << 8));
  return record;
}

LastCaller readLastCaller(const std::string& lastonPath) {
  LastCaller last;
  FileHandle file;
  switch (openForReading(lastonPath, file)) {
    case LookupResult::opened: break;
    case LookupResult::missing:
      if (createEmptyFile(lastonPath)) {
        last.created = true;
        return last;
      }
      // Another node created it between the look and the creation: read
      // what is there now.
      if (openForReading(lastonPath, file) == LookupResult::opened) break;
      errno = EEXIST;
      failSystem(lastonPath, "create");
    case LookupResult::noDirectory:
      try {
        errno = ENOENT;
        failSystem(lastonPath, "open");
      } catch (const Failure& failure) {
        throw failure.withFix("create the directory " + directoryOf(lastonPath) + ", or give CONFIG the BBS's own path");
      }
  }
  last.bytes.resize(kCallerRecordSize);
  last.bytes.resize(file.readUpTo(last.bytes.data(), last.bytes.size()));
  file.close();
  return last;
}

}  // namespace briskole
