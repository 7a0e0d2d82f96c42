#include "base/directory_state.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"

namespace briskole {

DirectoryState directoryState(const std::string& dir) {
  struct stat info;
  if (::stat(dir.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? DirectoryState::missing : DirectoryState::notWritable;
  }
  if (!S_ISDIR(info.st_mode)) return DirectoryState::notDirectory;
  // The effective IDs decide, as they do when the file is created; a
  // read-only mount says EROFS here.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return DirectoryState::notWritable;
  return DirectoryState::usable;
}

}  // namespace briskole
