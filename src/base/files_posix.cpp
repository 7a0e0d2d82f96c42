#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <climits>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/files_system.h"

namespace briskole {
namespace {

// Links followed for one name before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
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

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISCHR(mode)) return "not a regular file (a character device)";
  if (S_ISBLK(mode)) return "not a regular file (a block device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
}

[[noreturn]] void failNotRegular(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) {
    errno = EISDIR;
    failSystem(path, "open");
  }
  fail(path, "open", kindOf(mode));
}

// Opens an existing regular file for reading. Without O_NONBLOCK a FIFO
// would wait for a writer for ever; O_NOCTTY keeps a terminal device from
// becoming ours. Returns false when there is no such file; every other
// error, and anything but a regular file, fails.
bool openRegular(const std::string& path, FileHandle& file) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    // A socket can not be opened at all; say what it is rather than ENXIO.
    struct stat info {};
    if (errno == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
      failNotRegular(path, info.st_mode);
    }
    failSystem(path, "open");
  }
  FileHandle opened(fd, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) failSystem(path, "look at");
  if (!S_ISREG(info.st_mode)) failNotRegular(path, info.st_mode);
  file = std::move(opened);
  return true;
}

// What a name to be replaced stands for once the links that may be
// followed are followed.
struct ReplaceTarget {
  std::string path;   // the name the new file is renamed to
  std::string named;  // how causes name it: the name asked for, and where it led
  bool regular = false;  // an existing regular file: its bits and group are kept
  struct stat info {};
};

bool trustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

// Reads the link at `path` if it is still a link of a trusted owner. The
// owner is checked on the link that is read (through an O_PATH descriptor),
// so that swapping in someone else's link in between gains nothing.
// Returns false when the name changed and must be looked at again.
bool readTrustedLink(const std::string& path, const std::string& named, std::string& pointsTo) {
  int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    failSystem(named, "follow");
  }
  FileHandle link(fd, named);
  struct stat info {};
  if (::fstat(fd, &info) != 0) failSystem(named, "follow");
  if (!S_ISLNK(info.st_mode) || !trustedOwner(info.st_uid)) return false;
  char buffer[4096];
  ssize_t n = ::readlinkat(fd, "", buffer, sizeof buffer);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) failSystem(named, "follow");
  pointsTo.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// Follows the trusted links at `requested` to the name that is replaced.
ReplaceTarget resolveTarget(const std::string& requested) {
  ReplaceTarget target;
  target.path = requested;
  target.named = requested;
  for (int looks = 0;; ++looks) {
    if (looks > kMaxLinks) {
      errno = ELOOP;
      failSystem(requested, "follow");
    }
    if (::lstat(target.path.c_str(), &target.info) != 0) {
      if (errno != ENOENT) failSystem(target.named, "look up");
      return target;
    }
    if (S_ISDIR(target.info.st_mode)) {
      errno = EISDIR;
      failSystem(target.named, "replace");
    }
    // Anyone's link may be replaced as a name; only a trusted one is
    // followed, so that nobody else can steer where the file is written.
    if (!S_ISLNK(target.info.st_mode) || !trustedOwner(target.info.st_uid)) {
      target.regular = S_ISREG(target.info.st_mode);
      return target;
    }
    std::string pointsTo;
    if (!readTrustedLink(target.path, target.named, pointsTo)) continue;
    if (pointsTo.front() != '/') {
      std::string dir, name;
      splitPath(target.path, dir, name);
      pointsTo = joinPath(dir, pointsTo);
    }
    target.path = pointsTo;
    target.named = requested + " -> " + pointsTo;
  }
}

mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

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
  if (openRegular(path, file)) return LookupResult::opened;
  std::string dir, name, variant;
  splitPath(path, dir, name);
  if (!findCaseVariant(dir, name, variant)) {
    if (errno == ENOENT || errno == ENOTDIR) return LookupResult::noDirectory;
    failSystem(dir, "read directory");
  }
  if (variant.empty()) return LookupResult::missing;
  std::string variantPath = joinPath(dir, variant);
  if (!openRegular(variantPath, file)) {
    errno = ENOENT;
    failSystem(variantPath, "open");
  }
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

bool createEmptyFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    failSystem(path, "create");
  }
  FileHandle(fd, path).close();
  return true;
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

bool tryLockExclusive(int fd, const std::string& path) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) failSystem(path, "lock");
  }
}

void pauseFor(std::chrono::microseconds pause) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
  struct timespec sleep {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  ::nanosleep(&sleep, nullptr);
}

void randomBits(unsigned char* bits, std::size_t size, const std::string& named) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::getrandom(bits + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      failSystem(named, "create a temporary file for");
    }
    got += static_cast<std::size_t>(n);
  }
}

std::size_t readOnce(FileHandle& file, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(file.fd(), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) failSystem(file.path(), "read");
  }
}

struct SystemReplace::State {
  ReplaceTarget target;
  std::string dir, name;
  std::string temporary;  // the path of the temporary file, once created
  int fd = -1;            // open on it while it is written
  bool moved = false;

  // Removes the temporary file and fails `what` with the error in errno.
  [[noreturn]] void abandon(const char* what) {
    int saved = errno;
    if (fd >= 0) ::close(fd);
    fd = -1;
    ::unlink(temporary.c_str());
    temporary.clear();
    errno = saved;
    failSystem(target.named, what);
  }
};

SystemReplace::SystemReplace(const std::string& requested) : state_(std::make_unique<State>()) {
  state_->target = resolveTarget(requested);
  splitPath(state_->target.path, state_->dir, state_->name);
}

SystemReplace::~SystemReplace() {
  if (state_->fd >= 0) ::close(state_->fd);
  if (!state_->temporary.empty() && !state_->moved) ::unlink(state_->temporary.c_str());
}

const std::string& SystemReplace::named() const { return state_->target.named; }
const std::string& SystemReplace::name() const { return state_->name; }
std::size_t SystemReplace::longestName() const { return NAME_MAX; }

// The file is read only as the file the links led to, never through a
// link put there since.
bool SystemReplace::openForCompare(std::size_t size, FileHandle& file) {
  const ReplaceTarget& target = state_->target;
  if (!target.regular || static_cast<std::size_t>(target.info.st_size) != size) return false;
  int fd = ::open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Gone, swapped for a link, or not ours to read: write it anew.
    if (errno == ENOENT || errno == ELOOP || errno == EACCES || errno == EPERM) return false;
    failSystem(target.named, "open");
  }
  FileHandle opened(fd, target.named);
  struct stat now {};
  if (::fstat(fd, &now) != 0) failSystem(target.named, "look at");
  if (!S_ISREG(now.st_mode) || now.st_dev != target.info.st_dev || now.st_ino != target.info.st_ino) return false;
  file = std::move(opened);
  return true;
}

bool SystemReplace::createTemporary(const std::string& temporaryName, bool lastTry) {
  std::string path = joinPath(state_->dir, temporaryName);
  // 0600 until it is complete; O_NOFOLLOW and O_EXCL so that a link or a
  // file planted under the name is never written through.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST && !lastTry) return false;
    failSystem(state_->target.named, "create a temporary file for");
  }
  state_->fd = fd;
  state_->temporary = path;
  return true;
}

void SystemReplace::writeTemporary(std::string_view bytes) {
  State& s = *state_;
  const ReplaceTarget& target = s.target;
  if (!writeAll(s.fd, bytes)) s.abandon("write");
  // Only the bits and the group carry over: a set-user-ID bit on a file
  // that root rewrites would be a gift to whoever planted it. A group the
  // user may not give is no failure; the file gets the user's own.
  if (target.regular && ::fchown(s.fd, static_cast<uid_t>(-1), target.info.st_gid) != 0 && errno != EPERM &&
      errno != EINVAL) {
    s.abandon("keep the group of");
  }
  mode_t mode = target.regular ? (target.info.st_mode & 0777) : newFileMode();
  if (::fchmod(s.fd, mode) != 0) s.abandon("set the permissions of");
  int closing = s.fd;
  s.fd = -1;
  if (::close(closing) != 0) s.abandon("close");
}

// No fsync on purpose: the rename already keeps a reader from ever seeing
// half a file, and the file systems in use write the data of a file that
// replaces another by rename first; see docs/performance.md, "On a disk".
// A rename is never refused for a file that is open.
bool SystemReplace::moveIntoPlace(bool) {
  if (::rename(state_->temporary.c_str(), state_->target.path.c_str()) != 0) state_->abandon("rename");
  state_->moved = true;
  return true;
}

}  // namespace briskole
