#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/hex_digits.h"
#include "base/held_signals.h"

namespace briskole {
namespace {

// How often a temporary name that is taken is drawn again. With 64 random
// bits a clash means someone is planting names; the bound keeps that from
// turning into an endless loop.
constexpr int kTemporaryNameTries = 16;

// Links followed for one name before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Looks for a case variant of `name` in `dir`. Returns 0, or the error
// that kept the directory from being read.
int findCaseVariant(const std::string& dir, const std::string& name, std::string& found) {
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return errno;
  found.clear();
  errno = 0;  // readdir tells an error from the end only by errno
  while (dirent* entry = readdir(handle)) {
    if (sameIgnoringCase(entry->d_name, name) && (found.empty() || found > entry->d_name)) {
      found = entry->d_name;
    }
  }
  int readError = errno;
  if (closedir(handle) != 0 && readError == 0) readError = errno;
  return readError;
}

}  // namespace

std::string systemReason(int error) { return std::strerror(error); }

void failLookup(const std::string& path, const std::string& operation, LookupResult) {
  failSystem(path, operation, ENOENT);
}

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISCHR(mode)) return "not a regular file (a character device)";
  if (S_ISBLK(mode)) return "not a regular file (a block device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
}

[[noreturn]] void failNotRegular(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) {
    failSystem(path, "open", EISDIR);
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
    failSystem(path, "open", errno);
  }
  FileHandle opened(fd, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) failSystem(path, "look at", errno);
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
    failSystem(named, "follow", errno);
  }
  FileHandle link(fd, named);
  struct stat info {};
  if (::fstat(fd, &info) != 0) failSystem(named, "follow", errno);
  if (!S_ISLNK(info.st_mode) || !trustedOwner(info.st_uid)) return false;
  char buffer[4096];
  ssize_t n = ::readlinkat(fd, "", buffer, sizeof buffer);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) failSystem(named, "follow", errno);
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
      failSystem(requested, "follow", ELOOP);
    }
    if (::lstat(target.path.c_str(), &target.info) != 0) {
      if (errno != ENOENT) failSystem(target.named, "look up", errno);
      return target;
    }
    if (S_ISDIR(target.info.st_mode)) {
      failSystem(target.named, "replace", EISDIR);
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

// True when the target is a regular file holding exactly `bytes`. It is
// read only as the file the links led to, never through a link put there
// since, and at most one byte beyond the new size.
bool holdsAlready(const ReplaceTarget& target, std::string_view bytes) {
  if (!target.regular || static_cast<std::size_t>(target.info.st_size) != bytes.size()) return false;
  int fd = ::open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Gone, swapped for a link, or not ours to read: write it anew.
    if (errno == ENOENT || errno == ELOOP || errno == EACCES || errno == EPERM) return false;
    failSystem(target.named, "open", errno);
  }
  FileHandle file(fd, target.named);
  struct stat now {};
  if (::fstat(fd, &now) != 0) failSystem(target.named, "look at", errno);
  if (!S_ISREG(now.st_mode) || now.st_dev != target.info.st_dev || now.st_ino != target.info.st_ino) return false;
  // One read normally tells: a regular file gives fewer bytes than asked
  // for only at its end.
  const std::size_t want = bytes.size() + 1;
  auto old = std::make_unique_for_overwrite<char[]>(want);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = ::read(fd, old.get() + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      failSystem(target.named, "read", errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got == bytes.size()) break;
  }
  file.close();
  return got == bytes.size() && std::string_view(old.get(), got) == bytes;
}

// 64 bits from the system's random source as 16 hexadecimal digits.
std::string randomPart(const std::string& named) {
  unsigned char bits[8];
  std::size_t got = 0;
  while (got < sizeof bits) {
    ssize_t n = ::getrandom(bits + got, sizeof bits - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      failSystem(named, "create a temporary file for", errno);
    }
    got += static_cast<std::size_t>(n);
  }
  return hexDigits(bits, sizeof bits);
}

mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes `bytes` to a temporary file beside the target and renames it over
// the target. The four signals that end a run are held back from the
// creation of the temporary file to the rename, so that a kill never
// leaves it behind.
void writeTarget(const ReplaceTarget& target, std::string_view bytes) {
  std::string dir, name;
  splitPath(target.path, dir, name);
  HeldSignals held(target.named);
  std::string temp;
  int fd = -1;
  for (int attempt = 1; fd < 0; ++attempt) {
    temp = joinPath(dir, "." + name + "." + randomPart(target.named) + ".tmp");
    // 0600 until it is complete; O_NOFOLLOW and O_EXCL so that a link or a
    // file planted under the name is never written through.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || attempt == kTemporaryNameTries)) {
      failSystem(target.named, "create a temporary file for", errno);
    }
  }
  auto abandon = [&](const char* what) {
    int saved = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    failSystem(target.named, what, saved);
  };
  if (!writeAll(fd, bytes)) abandon("write");
  // Only the bits and the group carry over: a set-user-ID bit on a file
  // that root rewrites would be a gift to whoever planted it. A group the
  // user may not give is no failure; the file gets the user's own.
  if (target.regular && ::fchown(fd, static_cast<uid_t>(-1), target.info.st_gid) != 0 && errno != EPERM &&
      errno != EINVAL) {
    abandon("keep the group of");
  }
  mode_t mode = target.regular ? (target.info.st_mode & 0777) : newFileMode();
  if (::fchmod(fd, mode) != 0) abandon("set the permissions of");
  int closing = fd;
  fd = -1;
  if (::close(closing) != 0) abandon("close");
  if (::rename(temp.c_str(), target.path.c_str()) != 0) abandon("rename");
  held.release();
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
      failSystem(path_, "read", errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

bool FileHandle::lockExclusive(std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  // Polled rather than waited for, so that no timer signal is needed; runs
  // hold the lock for about a millisecond, so short pauses keep turns quick.
  std::chrono::microseconds pause(500);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) failSystem(path_, "lock", errno);
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    auto wait = std::min<Clock::duration>(pause, deadline - now);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    struct timespec sleep {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    ::nanosleep(&sleep, nullptr);
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
}

void FileHandle::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) failSystem(path_, "close", errno);
}

LookupResult openForReading(const std::string& path, FileHandle& file) {
  if (openRegular(path, file)) return LookupResult::opened;
  std::string dir, name, variant;
  splitPath(path, dir, name);
  if (int error = findCaseVariant(dir, name, variant); error != 0) {
    if (error == ENOENT || error == ENOTDIR) return LookupResult::noDirectory;
    failSystem(dir, "read directory", error);
  }
  if (variant.empty()) return LookupResult::missing;
  std::string variantPath = joinPath(dir, variant);
  if (!openRegular(variantPath, file)) {
    failSystem(variantPath, "open", ENOENT);
  }
  return LookupResult::opened;
}

std::string existingNameOrSelf(const std::string& path) {
  if (::access(path.c_str(), F_OK) == 0) return path;
  if (errno != ENOENT) failSystem(path, "look up", errno);
  std::string dir, name, variant;
  splitPath(path, dir, name);
  if (int error = findCaseVariant(dir, name, variant); error != 0) failSystem(dir, "read directory", error);
  return variant.empty() ? path : joinPath(dir, variant);
}

bool createEmptyFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    failSystem(path, "create", errno);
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

// No fsync on purpose: the rename already keeps a reader from ever seeing
// half a file, and the file systems in use write the data of a file that
// replaces another by rename first; see docs/performance.md, "On a disk".
bool replaceFile(const std::string& requested, std::string_view bytes) {
  ReplaceTarget target = resolveTarget(requested);
  if (holdsAlready(target, bytes)) return false;
  writeTarget(target, bytes);
  return true;
}

}  // namespace briskole
