#include "base/directory_state.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/files.h"

namespace briskole {

DirectoryState directoryState(const std::string& dir) {
  struct stat info;
  if (::stat(dir.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return DirectoryState::missing;
    // A directory on the way that may not be searched.
    if (errno == EACCES) return DirectoryState::notWritable;
    failSystem(dir, "look at", errno);
  }
  if (!S_ISDIR(info.st_mode)) return DirectoryState::notDirectory;
  // The effective IDs decide, as they do when the file is created; a
  // read-only mount (a service's sandbox among them) says EROFS here.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    if (errno == EROFS) return DirectoryState::readOnly;
    if (errno == EACCES || errno == EPERM) return DirectoryState::notWritable;
    failSystem(dir, "look at", errno);
  }
  return DirectoryState::usable;
}

}  // namespace briskole
