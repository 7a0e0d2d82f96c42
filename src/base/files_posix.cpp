#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <list>
#include <ctime>
#include <climits>
#include <memory>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/files_system.h"
#include "base/owner_rules.h"
#include "base/path_walk_posix.h"

namespace briskole {
namespace {

// Why this process may not create a file in the directory `dirFd`, as the
// creation meets it: the effective IDs decide, and a read-only mount (or
// one a service's sandbox made so) says EROFS. 0 when it may.
int creationError(int dirFd) { return ::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno; }

// Calls `each` with the name of every entry of the directory `dirFd`, a
// C string. The entries are read straight into a buffer on the stack: a
// directory stream would allocate one and look at the descriptor first.
// Returns 0, or the error that kept the directory from being read.
template <class Each>
int forEachEntry(int dirFd, Each each) {
  int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  alignas(dirent64) char buffer[4096];
  for (;;) {
    ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      int readError = got < 0 ? errno : 0;
      if (::close(fd) != 0 && readError == 0) readError = errno;
      return readError;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      each(static_cast<const char*>(entry->d_name));
    }
  }
}

// Looks for a case variant of `name` in the directory `dirFd`. Returns
// false when the directory can not be read (errno tells why).
bool findCaseVariant(int dirFd, const std::string& name, std::string& found) {
  found.clear();
  // Of the names that differ only in the case of a-z the first in byte
  // order is the one with every such letter upper case, a DOS board's
  // name, when it is there: looked at by name, the directory unread.
  std::string upper = upperCased(name);
  if (upper != name) {
    struct stat info {};
    if (::fstatat(dirFd, upper.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      found = std::move(upper);
      return true;
    }
    if (errno != ENOENT) return false;
  }
  int error = forEachEntry(dirFd, [&](std::string_view entry) {
    if (sameIgnoringCase(entry, name) && (found.empty() || found > entry)) found = entry;
  });
  errno = error;
  return error == 0;
}

mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string systemReason(int error) { return std::strerror(error); }

void failLookup(const std::string& path, const std::string& operation, LookupResult) {
  failSystem(path, operation, ENOENT);
}

void splitPath(const std::string& path, std::string& dir, std::string& name) {
  auto slash = path.rfind('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name = lastNameOf(path);
}

std::string_view lastNameOf(std::string_view path) {
  const auto* slash = static_cast<const char*>(::memrchr(path.data(), '/', path.size()));
  return slash == nullptr ? path : path.substr(static_cast<std::size_t>(slash - path.data()) + 1);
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

void FileHandle::reset(int fd, const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  path_ = path;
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

void FileHandle::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) failSystem(path_, "close", errno);
}

namespace {

// Opens the file in `dirFd` whose name differs from the last name of
// `path`, `name`, only in the case of a-z, as openForReading does.
LookupResult openCaseVariant(int dirFd, const std::string& path, const std::string& name, FileHandle& file,
                             ForeignLink foreign, int flags = 0) {
  std::string variant;
  if (!findCaseVariant(dirFd, name, variant)) {
    if (errno == ENOENT || errno == ENOTDIR) return LookupResult::noDirectory;
    std::string dir, last;
    splitPath(path, dir, last);
    failSystem(dir, "read directory", errno);
  }
  if (variant.empty()) return LookupResult::missing;
  std::string dir, last;
  splitPath(path, dir, last);
  std::string variantPath = joinPath(dir, variant);
  if (openRegularAt(dirFd, variant.c_str(), variantPath, file, foreign, flags) != Opened::file) {
    failSystem(variantPath, "open", ENOENT);
  }
  return LookupResult::opened;
}

}  // namespace

LookupResult openForReading(const std::string& path, FileHandle& file, ForeignLink foreign) {
  Place place;
  Opened result = openFollowing(path, place, file, foreign);
  if (place.missingDirectory) return place.named == path ? LookupResult::noDirectory : LookupResult::missing;
  if (result == Opened::file) {
    place.dir.close();
    return LookupResult::opened;
  }
  // A link that led here names a file that is not there, or is another
  // user's and stands for none: missing, whatever else the directory holds.
  if (place.named != path || foreign == ForeignLink::isMissing) {
    struct stat info {};
    if (place.named != path || (::fstatat(place.at(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                                S_ISLNK(info.st_mode))) {
      place.dir.close();
      return LookupResult::missing;
    }
  }
  LookupResult found = openCaseVariant(place.at(), path, place.name, file, foreign);
  if (found == LookupResult::opened) place.dir.close();
  return found;
}

// The directory is walked as openForReading walks it, once; each file is
// then opened in it with the same rules. A trusted link at a file's name
// is followed by a walk of its own.
LookupResult DirectoryReader::open(const std::string& path, FileHandle& file) {
  const std::size_t nameStart = nameStartOf(path);
  const std::string_view name = std::string_view(path).substr(nameStart);
  if (walkedAsAWhole(name)) return openForReading(path, file);
  const int at = walkedTo(path, std::string_view(path.data(), nameStart), "open");
  if (at == -1) return LookupResult::noDirectory;
  // The name ends the path, so it ends in its NUL byte.
  switch (openRegularAt(at, name.data(), path, file)) {
    case Opened::file: return LookupResult::opened;
    case Opened::trustedLink: return openForReading(path, file);
    case Opened::missing: break;
  }
  return openCaseVariant(at, path, std::string(name), file, ForeignLink::fails);
}

std::string existingNameOrSelf(const std::string& path) {
  Place place = walk(path, LastName::unlooked, "look up");
  if (place.missingDirectory) failSystem(directoryOf(path), "read directory", ENOENT);
  struct stat info {};
  if (::fstatat(place.at(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return path;
  if (errno != ENOENT) failSystem(path, "look up", errno);
  std::string dir, name, variant;
  splitPath(path, dir, name);
  if (!findCaseVariant(place.at(), name, variant)) failSystem(dir, "read directory", errno);
  place.dir.close();
  return variant.empty() ? path : joinPath(dir, variant);
}

namespace {

// Gives a file that root has just created to the owner and group of its
// directory: the board's own programs must still open it.
void giveToDirectoryOwner(int fd, int dirFd, const std::string& path) {
  if (::geteuid() != 0) return;
  struct stat dir {};
  if (::fstatat(dirFd, "", &dir, AT_EMPTY_PATH) != 0) failSystem(path, "look at the directory of", errno);
  if (dir.st_uid == 0 && dir.st_gid == 0) return;
  if (::fchown(fd, dir.st_uid, dir.st_gid) != 0) failSystem(path, "give the owner of its directory to", errno);
}

}  // namespace

bool createEmptyFile(const std::string& path) {
  Place place = walk(path, LastName::unlooked, "create");
  if (place.missingDirectory) {
    failSystem(path, "create", ENOENT);
  }
  int fd = ::openat(place.at(), place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    failSystem(path, "create", errno);
  }
  FileHandle created(fd, path);
  giveToDirectoryOwner(fd, place.at(), path);
  created.close();
  place.dir.close();
  return true;
}

namespace {

// Fails `operation` on `named` as creating a file in `dirFd` would.
void judgeCreatableIn(int dirFd, const std::string& named, const char* operation) {
  if (int error = creationError(dirFd); error != 0) failSystem(named, operation, error);
}

// More of /etc/passwd than any system's holds.
constexpr std::size_t kPasswdReadMax = 1 << 20;

// How often the lock file is looked for again when it comes or goes
// between the look and the open (another run creating it meanwhile).
constexpr int kLockOpenTries = 3;

// The name of the account `uid` in /etc/passwd, or "uid N" when it has
// none there. The program is linked statically: it reads the file itself
// rather than through the C library's name services.
std::string accountName(uid_t uid) {
  const std::string number = std::to_string(uid);
  std::string bytes(kPasswdReadMax, '\0');
  try {
    FileHandle file;
    if (openForReading("/etc/passwd", file) != LookupResult::opened) return "uid " + number;
    bytes.resize(file.readUpTo(bytes.data(), bytes.size()));
    file.close();
  } catch (const Failure&) {
    return "uid " + number;
  }
  std::string_view rest = bytes;
  while (!rest.empty()) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    // name:password:uid:...
    std::size_t first = line.find(':');
    std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    std::size_t third = second == std::string_view::npos ? second : line.find(':', second + 1);
    if (third == std::string_view::npos || line.substr(second + 1, third - second - 1) != number) continue;
    std::string_view name = line.substr(0, first);
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
             c == '.';
    });
    if (plain) return std::string(name);
  }
  return "uid " + number;
}

// The directory part of `path` as an absolute path, for a command a
// sysop may run from anywhere.
std::string absoluteDirectoryOf(const std::string& path) {
  std::string dir = directoryOf(path);
  if (!dir.empty() && dir.front() == '/') return dir;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return dir;
  std::string cwd = buffer;
  if (dir == ".") return cwd;
  return cwd == "/" ? "/" + dir : cwd + "/" + dir;
}

// Fails at once, without waiting for a lock, for a lock file `info` in a
// directory `dir` that is not the runner's to take turns on.
void judgeExistingLockFile(const struct stat& info, const Ownership& dir, uid_t runner, const std::string& path) {
  LockFileVerdict verdict = judgeLockFile(dir, ownershipOf(info), static_cast<std::uint32_t>(runner));
  if (verdict != LockFileVerdict::fine) throw refusedLockFile(path, verdict, ownershipOf(info), accountName(info.st_uid));
}

}  // namespace

void requireCreatable(const std::string& path, const char* operation) {
  Place place = walk(path, LastName::unlooked, operation);
  if (place.missingDirectory) failSystem(path, operation, ENOENT);
  judgeCreatableIn(place.at(), path, operation);
  place.dir.close();
}

FileHandle openLockFile(const std::string& path, LockFileMissing missing) {
  const uid_t runner = ::geteuid();
  for (int tries = 1;; ++tries) {
    const bool lastTry = tries == kLockOpenTries;
    Place place = walk(path, LastName::followed, "open");
    if (place.missingDirectory) failSystem(path, "open", ENOENT);  // its directory is not there
    if (!place.exists) {
      int error = 0;
      if (missing == LockFileMissing::judged) {
        error = creationError(place.at());
        if (error == 0) return FileHandle();
      } else {
        int fd = ::openat(place.at(), place.name.c_str(),
                          O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0) {
          FileHandle file(fd, path);
          // Made by this run: only such a file is given away.
          giveToDirectoryOwner(fd, place.at(), path);
          return file;
        }
        error = errno;
        if (error == EEXIST && !lastTry) continue;
      }
      if (error == EACCES || error == EPERM) {
        throw Failure(path, "open", systemReason(error))
            .withFix(lockFileCreationFix(absoluteDirectoryOf(path), place.name, accountName(runner)));
      }
      failSystem(path, "open", error);
    }
    const Ownership dir = directoryOwnership(place.at(), path);
    // One that is refused, or that this user may not open, is told of as
    // the name shows it; the file opened is judged again.
    if (S_ISREG(place.info.st_mode)) {
      judgeExistingLockFile(place.info, dir, runner, path);
      if (runner != 0 && ::faccessat(place.at(), place.name.c_str(), R_OK, AT_EACCESS) != 0 && errno == EACCES) {
        throw refusedLockFile(path, LockFileVerdict::fine, ownershipOf(place.info), accountName(place.info.st_uid));
      }
    }
    FileHandle file;
    struct stat info {};
    Opened opened = openRegularAt(place.at(), place.name.c_str(), path, file, ForeignLink::fails, 0, 0, &info);
    if (opened != Opened::file) {
      if (!lastTry) continue;  // gone, or swapped for a link, since the look
      failSystem(path, "open", opened == Opened::missing ? ENOENT : ELOOP);
    }
    judgeExistingLockFile(info, dir, runner, path);
    place.dir.close();
    return file;
  }
}

std::uint64_t fileSize(const FileHandle& file) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) failSystem(file.path(), "look at", errno);
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t readAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(file.fd(), buffer + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      failSystem(file.path(), "read", errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void writeAt(const FileHandle& file, std::uint64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(file.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      failSystem(file.path(), "write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

void truncateTo(const FileHandle& file, std::uint64_t size) {
  while (::ftruncate(file.fd(), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) failSystem(file.path(), "truncate", errno);
  }
}

namespace {

// A lock of `type` (F_WRLCK, F_UNLCK) on byte 0, as fcntl takes it.
struct flock firstByte(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return lock;
}

}  // namespace

bool tryLockFirstByte(const FileHandle& file) {
  struct flock lock = firstByte(F_WRLCK);
  if (::fcntl(file.fd(), F_SETLK, &lock) == 0) return true;
  if (errno != EACCES && errno != EAGAIN && errno != EINTR) failSystem(file.path(), "lock", errno);
  return false;
}

void unlockFirstByte(const FileHandle& file) {
  struct flock lock = firstByte(F_UNLCK);
  if (::fcntl(file.fd(), F_SETLK, &lock) != 0) failSystem(file.path(), "unlock", errno);
}

bool openForUpdate(const std::string& path, FileHandle& file) {
  Place place = walk(path, LastName::unlooked, "open");
  if (place.missingDirectory) return false;
  switch (openRegularAt(place.at(), place.name.c_str(), path, file, ForeignLink::fails, O_RDWR)) {
    case Opened::file: break;
    case Opened::trustedLink: fail(path, "open", "a symbolic link; the message base is written only through its own name");
    case Opened::missing:
      if (openCaseVariant(place.at(), path, place.name, file, ForeignLink::fails, O_RDWR) != LookupResult::opened) {
        return false;
      }
      break;
  }
  place.dir.close();
  return true;
}

std::vector<std::string> namesIn(const std::string& directory) {
  // The directory's own "." as the last name, as a drop walks it.
  const std::string inside = joinPath(directory, ".");
  Place place;
  try {
    place = walk(inside, LastName::unlooked, "read directory");
  } catch (const Failure& failure) {
    if (failure.file() != inside) throw;
    throw Failure(directory, failure.operation(), failure.reason());
  }
  std::vector<std::string> names;
  if (place.missingDirectory) return names;
  int error = forEachEntry(place.at(), [&](std::string_view entry) {
    if (entry != "." && entry != "..") names.emplace_back(entry);
  });
  if (error != 0) failSystem(directory, "read directory", error);
  place.dir.close();
  return names;
}

DirectoryState directoryState(const std::string& dir) {
  Place place = walk(dir, LastName::followed, "look at", WayErrors::told);
  if (place.missingDirectory) {
    // Not there, or a file on the way; else a directory that may not be searched.
    bool gone = place.wayError == ENOENT || place.wayError == ENOTDIR;
    return gone ? DirectoryState::missing : DirectoryState::notWritable;
  }
  if (!place.exists) return DirectoryState::missing;
  // The walk stops at a link it does not follow, as a run's walk fails there.
  if (S_ISLNK(place.info.st_mode)) failForeignLink(place.named, "look at", place.info.st_uid);
  if (!S_ISDIR(place.info.st_mode)) return DirectoryState::notDirectory;
  int fd = ::openat(place.at(), place.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return DirectoryState::missing;  // changed meanwhile
    failSystem(dir, "look at", errno);
  }
  FileHandle walked(fd, dir);
  if (int error = creationError(fd); error != 0) {
    if (error == EROFS) return DirectoryState::readOnly;
    if (error == EACCES || error == EPERM) return DirectoryState::notWritable;
    failSystem(dir, "look at", error);
  }
  walked.close();
  return DirectoryState::usable;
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
    if (errno != EINTR) failSystem(path, "lock", errno);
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
      failSystem(named, "create a temporary file for", errno);
    }
    got += static_cast<std::size_t>(n);
  }
}

std::size_t readOnce(FileHandle& file, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(file.fd(), buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) failSystem(file.path(), "read", errno);
  }
}

void removeTemporariesBeside(const std::string& path, const std::vector<std::string_view>& names,
                             DirectoryReader& directories) {
  // The directory as the replacements of the set found it; a trusted link
  // at the name is followed by a walk of its own, as a replacement does.
  Place place;
  if (!placeToReplace(path, directories, place)) return;
  std::vector<std::string> found;
  int error = forEachEntry(place.at(), [&](const char* entry) {
    // A temporary name starts with a dot: the others are passed over
    // before their length is known.
    if (entry[0] == '.' && isTemporaryOfAny(entry, names)) found.emplace_back(entry);
  });
  if (error != 0) failSystem(path, "look for temporary files beside", error);
  std::string dir, name;
  if (!found.empty()) splitPath(path, dir, name);
  Ownership holder;
  if (!found.empty()) holder = directoryOwnership(place.at(), path);
  for (const std::string& entry : found) {
    // Only the runner's own and the directory owner's: in a shared
    // directory anyone may make a file of such a name, and root is held
    // back by no sticky bit.
    struct stat info {};
    if (::fstatat(place.at(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !leftoverRemovable(holder, ownershipOf(info), static_cast<std::uint32_t>(::geteuid()))) {
      continue;
    }
    // One that is not ours to remove (in a sticky directory) stays.
    if (::unlinkat(place.at(), entry.c_str(), 0) != 0 && errno != ENOENT && errno != EPERM && errno != EACCES &&
        errno != EISDIR) {
      failSystem(joinPath(dir, entry), "remove", errno);
    }
  }
  place.dir.close();
}

int DirectoryReader::creationErrorIn(int at) {
  for (Walked& directory : walked_) {
    if (directory.missing || (directory.handle.isOpen() ? directory.handle.fd() : AT_FDCWD) != at) continue;
    if (directory.creationError < 0) directory.creationError = creationError(at);
    return directory.creationError;
  }
  return -1;
}

struct SystemReplace::State {
  Place place;
  const std::string* requested = nullptr;  // the name asked for, unless place.named says more
  DirectoryReader* directories = nullptr;  // where the place was found, when it was
  bool regular = false;  // an existing regular file: its bits and group are kept
  bool newFile = false;   // a new file for another program to take
  std::string temporary;  // the name of the temporary file, once created
  int fd = -1;            // open on it while it is written
  bool moved = false;

  // How causes name the file: the name asked for, and where it led.
  const std::string& named() const { return place.named.empty() ? *requested : place.named; }

  // Removes the temporary file and fails `what` with the error in errno.
  [[noreturn]] void abandon(const char* what) {
    int saved = errno;
    if (fd >= 0) ::close(fd);
    fd = -1;
    ::unlinkat(place.at(), temporary.c_str(), 0);
    temporary.clear();
    failSystem(named(), what, saved);
  }
};

// Anyone's link at the last name may be replaced as a name; only a trusted
// one is followed, so that nobody else can steer where the file is written.
SystemReplace::SystemReplace(const std::string& requested, DirectoryReader& directories)
    : state_(std::make_unique_for_overwrite<State>()) {
  State& s = *state_;
  s.requested = &requested;
  s.directories = &directories;
  // The last name looked at in the directory as the walk does it; a trusted
  // link there is followed by a walk of its own.
  if (!placeToReplace(requested, directories, s.place)) failSystem(requested, "replace", ENOENT);
  if (!s.place.exists) return;
  if (S_ISDIR(s.place.info.st_mode)) {
    failSystem(s.named(), "replace", EISDIR);
  }
  s.regular = S_ISREG(s.place.info.st_mode);
}

SystemReplace::SystemReplace(const std::string& directory, const std::string& standIn, NewFile)
    : state_(std::make_unique_for_overwrite<State>()) {
  State& s = *state_;
  // The directory's own "." as the last name: every name of the path is a
  // directory that is walked, links and all.
  const std::string inside = joinPath(directory, ".");
  try {
    s.place = walk(inside, LastName::unlooked, "create a file in");
  } catch (const Failure& failure) {
    if (failure.file() != inside) throw;
    throw Failure(directory, failure.operation(), failure.reason());
  }
  if (s.place.missingDirectory) failSystem(directory, "create a file in", ENOENT);
  s.place.name = standIn;
  s.place.named = directory;
  s.requested = &s.place.named;
  s.newFile = true;
}

SystemReplace::SystemReplace(SystemReplace&&) noexcept = default;

SystemReplace::~SystemReplace() {
  if (!state_) return;  // moved
  if (state_->fd >= 0) ::close(state_->fd);
  if (!state_->temporary.empty() && !state_->moved) {
    ::unlinkat(state_->place.at(), state_->temporary.c_str(), 0);
  }
}

const std::string& SystemReplace::named() const { return state_->named(); }
const std::string& SystemReplace::name() const { return state_->place.name; }

ReplacementLook::Found SystemReplace::found() const {
  const Place& place = state_->place;
  if (!place.exists) return ReplacementLook::Found::nothing;
  if (S_ISREG(place.info.st_mode)) return ReplacementLook::Found::file;
  if (S_ISLNK(place.info.st_mode)) return ReplacementLook::Found::otherUsersLink;
  return ReplacementLook::Found::other;
}

void SystemReplace::judgeWritable() {
  const Place& place = state_->place;
  DirectoryReader* directories = state_->directories;
  int error = place.dir.isOpen() || directories == nullptr ? -1 : directories->creationErrorIn(place.at());
  if (error < 0) error = creationError(place.at());
  if (error != 0) failSystem(state_->named(), "create a temporary file for", error);
  // The rename over a file of someone else's in a sticky directory is
  // refused unless the directory is ours (root may).
  if (!place.exists) return;
  const uid_t runner = ::geteuid();
  if (runner == 0 || place.info.st_uid == runner) return;
  struct stat dir {};
  if (::fstatat(place.at(), "", &dir, AT_EMPTY_PATH) != 0) failSystem(state_->named(), "look at the directory of", errno);
  if ((dir.st_mode & S_ISVTX) != 0 && dir.st_uid != runner) failSystem(state_->named(), "rename", EPERM);
}

namespace {

// Whether the directories `a` and `b` are one.
bool sameDirectory(int a, int b, const std::string& named) {
  if (a == b) return true;
  struct stat first {}, second {};
  if (::fstatat(a, "", &first, AT_EMPTY_PATH) != 0 || ::fstatat(b, "", &second, AT_EMPTY_PATH) != 0) {
    failSystem(named, "look at the directory of", errno);
  }
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

bool SystemReplace::sameFile(const SystemReplace& other) const {
  const Place& mine = state_->place;
  const Place& theirs = other.state_->place;
  return mine.name == theirs.name && sameDirectory(mine.at(), theirs.at(), mine.named);
}

bool SystemReplace::isFile(const std::string& path, DirectoryReader& directories) const {
  const Place& mine = state_->place;
  const std::size_t nameStart = nameStartOf(path);
  if (std::string_view(path).substr(nameStart) != mine.name) return false;
  const int at = directories.walkedTo(path, std::string_view(path.data(), nameStart), "look at");
  return at != -1 && sameDirectory(mine.at(), at, mine.named);
}

// The file is read only as the file that was found, never through a link
// put there since.
bool SystemReplace::openForCompare(std::size_t size, FileHandle& file) {
  const State& s = *state_;
  if (!s.regular || static_cast<std::size_t>(s.place.info.st_size) != size) return false;
  int fd = ::openat(s.place.at(), s.place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Gone, swapped for a link, or not ours to read: write it anew.
    if (errno == ENOENT || errno == ELOOP || errno == EACCES || errno == EPERM) return false;
    failSystem(s.named(), "open", errno);
  }
  // Held by the caller's handle from here, which closes it either way.
  file.reset(fd, s.named());
  struct stat now;  // filled by fstat
  if (::fstat(fd, &now) != 0) failSystem(s.named(), "look at", errno);
  if (!S_ISREG(now.st_mode) || now.st_dev != s.place.info.st_dev || now.st_ino != s.place.info.st_ino) return false;
  // A hard link someone else may have made is not read: the new file is
  // renamed over the name, and the file it linked stays as it was.
  return now.st_nlink <= 1 || hardLinkTrusted(directoryOwnership(s.place.at(), s.named()), ownershipOf(now),
                                              static_cast<std::uint32_t>(::geteuid()));
}

bool SystemReplace::createTemporary(std::string& temporaryName, bool lastTry) {
  State& s = *state_;
  // 0600 until it is complete; O_NOFOLLOW and O_EXCL so that a link or a
  // file planted under the name is never written through.
  int fd = ::openat(s.place.at(), temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
  if (fd < 0) {
    if (errno == EEXIST && !lastTry) return false;
    failSystem(s.named(), "create a temporary file for", errno);
  }
  s.fd = fd;
  s.temporary = std::move(temporaryName);
  return true;
}

void SystemReplace::writeTemporary(std::string_view bytes, bool sync) {
  State& s = *state_;
  if (!writeAll(s.fd, bytes)) s.abandon("write");
  if (sync && ::fsync(s.fd) != 0) s.abandon("write to the disk");
  // Only the bits and the group carry over: a set-user-ID bit on a file
  // that root rewrites would be a gift to whoever planted it. A group the
  // user may not give is no failure; the file gets the user's own.
  if (s.regular && ::fchown(s.fd, static_cast<uid_t>(-1), s.place.info.st_gid) != 0 && errno != EPERM &&
      errno != EINVAL) {
    s.abandon("keep the group of");
  }
  mode_t mode = s.regular ? (s.place.info.st_mode & 0777) : newFileMode();
  if (::fchmod(s.fd, mode) != 0) s.abandon("set the permissions of");
  // Its temporary file goes with the replacement if this fails.
  if (s.newFile) giveToDirectoryOwner(s.fd, s.place.at(), s.named());
  int closing = s.fd;
  s.fd = -1;
  if (::close(closing) != 0) s.abandon("close");
}

// Bulletins are not synced on purpose: the rename already keeps a reader
// from ever seeing half a file, the file systems in use write the data of
// a file that replaces another by rename first (see docs/performance.md,
// "On a disk"), and LASTON.DAT makes them again. The settings and the
// history are synced: nothing makes them again. A rename is never refused
// for a file that is open.
bool SystemReplace::moveIntoPlace(bool sync, bool) {
  State& s = *state_;
  int dir = s.place.at();
  if (::renameat(dir, s.temporary.c_str(), dir, s.place.name.c_str()) != 0) s.abandon("rename");
  s.moved = true;
  if (sync) {
    // The descriptor of the walk can not be synced: it only names the directory.
    int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) failSystem(s.named(), "write to the disk", errno);
    FileHandle opened(fd, s.named());
    if (::fsync(fd) != 0) failSystem(s.named(), "write to the disk", errno);
    opened.close();
  }
  finish();
  return true;
}

// RENAME_NOREPLACE takes the name only when nothing has it; where the file
// system does not know it, a second link does the same.
bool SystemReplace::moveToNewName(const std::string& name, bool lastTry) {
  State& s = *state_;
  int dir = s.place.at();
  int moved = ::renameat2(dir, s.temporary.c_str(), dir, name.c_str(), RENAME_NOREPLACE);
  if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
    moved = ::linkat(dir, s.temporary.c_str(), dir, name.c_str(), 0);
    // The new name holds the file: the temporary one is only left over.
    if (moved == 0) ::unlinkat(dir, s.temporary.c_str(), 0);
  }
  if (moved != 0) {
    if (errno == EEXIST && !lastTry) return false;
    s.abandon("name a new file in");
  }
  s.moved = true;
  finish();
  return true;
}

void SystemReplace::finish() { state_->place.dir.close(); }

}  // namespace briskole
