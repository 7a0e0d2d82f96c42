#include "base/journal_stream.h"

#include <cstdlib>
#include <sys/stat.h>

#include "base/failure.h"
#include "base/files.h"

namespace briskole {

bool outputGoesToJournal() {
  const char* value = std::getenv("JOURNAL_STREAM");
  if (value == nullptr) return false;
  // A child of the service inherits the variable with other streams: only
  // the stream itself counts.
  for (int fd : {1, 2}) {
    struct stat info;
    if (::fstat(fd, &info) == 0 &&
        journalStreamNames(value, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino))) {
      return true;
    }
  }
  return false;
}

std::string ownService() {
  std::string groups(4096, '\0');
  try {
    FileHandle file;
    if (openForReading("/proc/self/cgroup", file) != LookupResult::opened) return "";
    groups.resize(file.readUpTo(groups.data(), groups.size()));
    file.close();
  } catch (const Failure&) {
    return "";  // no /proc: the cause then names no unit
  }
  return serviceOfControlGroups(groups);
}

}  // namespace briskole
