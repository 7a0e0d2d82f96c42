#include "base/files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/ascii.h"

namespace briskole {
namespace {

void splitPath(const std::string& path, std::string& dir, std::string& name) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool sameIgnoringCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && i < b.size(); ++i) {
    if (upperCaseAscii(a[i]) != upperCaseAscii(b[i])) return false;
  }
  return a[i] == '\0' && i == b.size();
}

// Looks for a case variant of `name` in `dir`. Returns false when the
// directory can not be opened (errno tells why).
bool findCaseVariant(const std::string& dir, const std::string& name, std::string& found) {
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return false;
  found.clear();
  errno = 0;
  while (dirent* entry = readdir(handle)) {
    if (sameIgnoringCase(entry->d_name, name) && (found.empty() || found > entry->d_name)) {
      found = entry->d_name;
    }
  }
  int readError = errno;
  if (closedir(handle) != 0 && readError == 0) readError = errno;
  errno = readError;
  return readError == 0;
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t FileHandle::readUpTo(char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd_, buffer + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      failSystem(path_, "read");
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void FileHandle::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) failSystem(path_, "close");
}

LookupResult openForReading(const std::string& path, FileHandle& file) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    file = FileHandle(fd, path);
    return LookupResult::opened;
  }
  if (errno != ENOENT) failSystem(path, "open");
  std::string dir, name, variant;
  splitPath(path, dir, name);
  if (!findCaseVariant(dir, name, variant)) {
    if (errno == ENOENT || errno == ENOTDIR) return LookupResult::noDirectory;
    failSystem(dir, "read directory");
  }
  if (variant.empty()) return LookupResult::missing;
  std::string variantPath = joinPath(dir, variant);
  fd = ::open(variantPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) failSystem(variantPath, "open");
  file = FileHandle(fd, variantPath);
  return LookupResult::opened;
}

std::string existingNameOrSelf(const std::string& path) {
  if (::access(path.c_str(), F_OK) == 0) return path;
  if (errno != ENOENT) failSystem(path, "look up");
  std::string dir, name, variant;
  splitPath(path, dir, name);
  if (!findCaseVariant(dir, name, variant)) failSystem(dir, "read directory");
  return variant.empty() ? path : joinPath(dir, variant);
}

void createEmptyFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) failSystem(path, "create");
  FileHandle(fd, path).close();
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void replaceFile(const std::string& requested, std::string_view bytes) {
  std::string target = requested;
  struct stat info {};
  bool exists = false;
  for (int hops = 0;; ++hops) {
    if (::lstat(target.c_str(), &info) != 0) {
      if (errno != ENOENT) failSystem(target, "look up");
      break;
    }
    if (!S_ISLNK(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        failSystem(target, "replace");
      }
      exists = true;
      break;
    }
    if (hops == 40) {
      errno = ELOOP;
      failSystem(requested, "follow");
    }
    char link[4096];
    ssize_t n = ::readlink(target.c_str(), link, sizeof link);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof link)) failSystem(target, "follow");
    std::string pointsTo(link, static_cast<std::size_t>(n));
    if (pointsTo.front() == '/') {
      target = pointsTo;
    } else {
      std::string dir, name;
      splitPath(target, dir, name);
      target = joinPath(dir, pointsTo);
    }
  }

  std::string dir, name;
  splitPath(target, dir, name);
  static const pid_t pid = ::getpid();
  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temp = joinPath(dir, "." + name + "." + std::to_string(pid) + "-" +
                             std::to_string(attempt) + ".tmp");
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) failSystem(target, "create a temporary file for");
  }
  auto abandon = [&](const char* what) {
    int saved = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    errno = saved;
    failSystem(target, what);
  };
  if (!writeAll(fd, bytes)) abandon("write");
  if (exists && ::fchmod(fd, info.st_mode & 07777) != 0) abandon("keep the permissions of");
  int closing = fd;
  fd = -1;
  if (::close(closing) != 0) abandon("close");
  if (::rename(temp.c_str(), target.c_str()) != 0) abandon("rename");
}

}  // namespace briskole
