#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

namespace briskole {
namespace {

// Links followed for one name before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Looks for a case variant of `name` in the directory `dirFd`. Returns
// false when the directory can not be read (errno tells why).
bool findCaseVariant(int dirFd, const std::string& name, std::string& found) {
  int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* handle = ::fdopendir(fd);
  if (handle == nullptr) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return false;
  }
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

bool trustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

// The cause of a link that is not followed: whose it is tells the operator
// where to look.
[[noreturn]] void failForeignLink(const std::string& link, const char* operation, uid_t owner) {
  fail(link, operation, "a symbolic link of another user (uid " + std::to_string(owner) + "), not followed");
}

// Reads the link `name` in `dirFd`. The owner is checked on the link that
// is read (through an O_PATH descriptor), so that swapping in someone
// else's link in between gains nothing. Returns false when the name is no
// longer a link and must be looked at again; a link of anyone else fails.
bool readTrustedLink(int dirFd, const std::string& name, const std::string& named, const char* operation,
                     std::string& pointsTo) {
  int fd = ::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    failSystem(named, "follow");
  }
  FileHandle link(fd, named);
  struct stat info {};
  if (::fstat(fd, &info) != 0) failSystem(named, "follow");
  if (!S_ISLNK(info.st_mode)) return false;
  if (!trustedOwner(info.st_uid)) failForeignLink(named, operation, info.st_uid);
  char buffer[4096];
  ssize_t n = ::readlinkat(fd, "", buffer, sizeof buffer);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) failSystem(named, "follow");
  pointsTo.assign(buffer, static_cast<std::size_t>(n));
  link.close();
  return true;
}

// The names of `path` between its slashes, last first; empty ones and "."
// are left out, except a final "." that names a directory itself.
void pushNames(const std::string& path, std::vector<std::string>& names) {
  std::size_t end = path.size();
  for (;;) {
    std::size_t slash = path.rfind('/', end == 0 ? std::string::npos : end - 1);
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (end > start) {
      std::string name = path.substr(start, end - start);
      if (name != "." || (names.empty() && end == path.size())) names.push_back(std::move(name));
    }
    if (slash == std::string::npos || slash == 0) break;
    end = slash;
  }
}

FileHandle openRoot(const std::string& named) {
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) failSystem(named, "open directory");
  return FileHandle(fd, "/");
}

// Where a name leads once the directories on its way are walked: the
// directory that holds its last name, opened, and that name. No link is
// followed on the way unless it belongs to the user running the program or
// to root; a link of anyone else fails, naming it. At the last name a link
// of that kind is followed when `followLast` (and then its directories are
// walked the same way); otherwise the last name is what it is.
struct Place {
  FileHandle dir;     // O_PATH, on the directory reached
  std::string name;   // the last name in it
  std::string named;  // how causes name it: the name asked for, and where it led
  bool missingDirectory = false;  // a directory on the way is not there
};

Place walk(const std::string& requested, bool followLast, const char* operation) {
  Place place;
  place.named = requested;
  std::vector<std::string> names;  // still to walk, the next one last
  pushNames(requested, names);
  if (names.empty()) names.push_back(".");
  std::string walked;  // the path as walked, for causes
  auto enter = [&](const std::string& path) {
    if (!path.empty() && path.front() == '/') {
      place.dir.close();
      place.dir = openRoot(place.named);
      walked = "/";
    }
  };
  int cwd = AT_FDCWD;
  enter(requested);
  auto dirFd = [&] { return place.dir.isOpen() ? place.dir.fd() : cwd; };
  auto shown = [&](const std::string& name) {
    if (walked.empty()) return name;
    return walked.back() == '/' ? walked + name : walked + "/" + name;
  };
  int links = 0;
  while (!names.empty()) {
    std::string name = std::move(names.back());
    names.pop_back();
    bool last = names.empty();
    std::string here = shown(name);
    if (last) {
      struct stat info {};
      int looked = ::fstatat(dirFd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
      if (looked != 0 && errno != ENOENT) failSystem(requested, operation);
      bool link = looked == 0 && S_ISLNK(info.st_mode);
      if (!link || !followLast || !trustedOwner(info.st_uid)) {
        place.name = std::move(name);
        break;
      }
    } else {
      int fd = ::openat(dirFd(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) {
        place.dir.close();
        place.dir = FileHandle(fd, here);
        walked = std::move(here);
        continue;
      }
      if (errno == ENOENT) {
        place.missingDirectory = true;
        return place;
      }
      if (errno != ENOTDIR) failSystem(requested, operation);
    }
    // A link: followed only when it is trusted; what it points to is
    // walked from the directory it is in.
    std::string pointsTo;
    if (!readTrustedLink(dirFd(), name, here, operation, pointsTo)) {
      struct stat info {};
      if (::fstatat(dirFd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode) &&
          !S_ISLNK(info.st_mode)) {
        errno = ENOTDIR;
        failSystem(requested, operation);
      }
      names.push_back(std::move(name));  // changed meanwhile: look again
      continue;
    }
    if (++links > kMaxLinks) {
      errno = ELOOP;
      failSystem(requested, "follow");
    }
    std::size_t before = names.size();
    pushNames(pointsTo, names);
    if (names.size() == before) names.push_back(".");
    enter(pointsTo);
    if (last) place.named = requested + " -> " + pointsTo;
  }
  if (!place.dir.isOpen()) {
    int fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) failSystem(".", "open directory");
    place.dir = FileHandle(fd, ".");
  }
  return place;
}

// Opens the regular file `name` in `dirFd` for reading. Without O_NONBLOCK
// a FIFO would wait for a writer for ever; O_NOCTTY keeps a terminal device
// from becoming ours; O_NOFOLLOW reads no link put there since the walk.
// Returns false when there is no such file; every other error, and
// anything but a regular file, fails.
bool openRegularAt(int dirFd, const std::string& name, const std::string& named, FileHandle& file) {
  int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (error == ENOENT) return false;
    struct stat info {};
    if ((error == ENXIO || error == ELOOP) && ::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      // A socket can not be opened at all; say what it is rather than ENXIO.
      if (error == ENXIO && S_ISSOCK(info.st_mode)) failNotRegular(named, info.st_mode);
      if (error == ELOOP && S_ISLNK(info.st_mode)) failForeignLink(named, "open", info.st_uid);
    }
    errno = error;
    failSystem(named, "open");
  }
  FileHandle opened(fd, named);
  struct stat info {};
  if (::fstat(fd, &info) != 0) failSystem(named, "look at");
  if (!S_ISREG(info.st_mode)) failNotRegular(named, info.st_mode);
  file = std::move(opened);
  return true;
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

LookupResult openForReading(const std::string& path, FileHandle& file, ForeignLink foreign) {
  Place place = walk(path, true, "open");
  if (place.missingDirectory) return LookupResult::noDirectory;
  if (foreign == ForeignLink::isMissing) {
    struct stat info {};
    int looked = ::fstatat(place.dir.fd(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    if (looked != 0 && errno != ENOENT) failSystem(path, "open");
    if (looked == 0 && S_ISLNK(info.st_mode) && !trustedOwner(info.st_uid)) {
      place.dir.close();
      return LookupResult::missing;
    }
  }
  if (openRegularAt(place.dir.fd(), place.name, path, file)) {
    place.dir.close();
    return LookupResult::opened;
  }
  // A link that led here names a file that is not there: that file is
  // missing, whatever else the directory holds.
  if (place.named != path) return LookupResult::missing;
  std::string variant;
  if (!findCaseVariant(place.dir.fd(), place.name, variant)) {
    if (errno == ENOENT || errno == ENOTDIR) return LookupResult::noDirectory;
    std::string dir, name;
    splitPath(path, dir, name);
    failSystem(dir, "read directory");
  }
  if (variant.empty()) return LookupResult::missing;
  std::string dir, name;
  splitPath(path, dir, name);
  std::string variantPath = joinPath(dir, variant);
  if (!openRegularAt(place.dir.fd(), variant, variantPath, file)) {
    errno = ENOENT;
    failSystem(variantPath, "open");
  }
  place.dir.close();
  return LookupResult::opened;
}

std::string existingNameOrSelf(const std::string& path) {
  struct stat info {};
  if (::fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return path;
  if (errno != ENOENT) failSystem(path, "look up");
  std::string dir, name, variant;
  splitPath(path, dir, name);
  int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) failSystem(dir, "read directory");
  FileHandle opened(fd, dir);
  if (!findCaseVariant(fd, name, variant)) failSystem(dir, "read directory");
  opened.close();
  return variant.empty() ? path : joinPath(dir, variant);
}

namespace {

// Gives a file that root has just created to the owner and group of its
// directory: the board's own programs must still open it.
void giveToDirectoryOwner(int fd, int dirFd, const std::string& path) {
  if (::geteuid() != 0) return;
  struct stat dir {};
  if (::fstat(dirFd, &dir) != 0) failSystem(path, "look at the directory of");
  if (dir.st_uid == 0 && dir.st_gid == 0) return;
  if (::fchown(fd, dir.st_uid, dir.st_gid) != 0) failSystem(path, "give the owner of its directory to");
}

}  // namespace

bool createEmptyFile(const std::string& path) {
  Place place = walk(path, false, "create");
  if (place.missingDirectory) {
    errno = ENOENT;
    failSystem(path, "create");
  }
  int fd = ::openat(place.dir.fd(), place.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    failSystem(path, "create");
  }
  FileHandle created(fd, path);
  giveToDirectoryOwner(fd, place.dir.fd(), path);
  created.close();
  place.dir.close();
  return true;
}

FileHandle openLockFile(const std::string& path) {
  Place place = walk(path, true, "open");
  if (place.missingDirectory) {
    errno = ENOENT;
    failSystem(path, "open");
  }
  int fd = ::openat(place.dir.fd(), place.name.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC,
                    0600);
  if (fd < 0) {
    int error = errno;
    struct stat info {};
    if (error == ELOOP && ::fstatat(place.dir.fd(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      failForeignLink(path, "open", info.st_uid);
    }
    errno = error;
    failSystem(path, "open");
  }
  FileHandle file(fd, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) failSystem(path, "look at");
  if (!S_ISREG(info.st_mode)) failNotRegular(path, info.st_mode);
  // Whoever may open it may hold it: nobody else.
  if ((info.st_mode & 077) != 0 && info.st_uid == ::geteuid() && ::fchmod(fd, 0600) != 0) {
    failSystem(path, "set the permissions of");
  }
  if (info.st_uid == 0) giveToDirectoryOwner(fd, place.dir.fd(), path);
  place.dir.close();
  return file;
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
  Place place;
  bool regular = false;  // an existing regular file: its bits and group are kept
  struct stat info {};
  std::string temporary;  // the name of the temporary file, once created
  int fd = -1;            // open on it while it is written
  bool moved = false;

  // Removes the temporary file and fails `what` with the error in errno.
  [[noreturn]] void abandon(const char* what) {
    int saved = errno;
    if (fd >= 0) ::close(fd);
    fd = -1;
    ::unlinkat(place.dir.fd(), temporary.c_str(), 0);
    temporary.clear();
    errno = saved;
    failSystem(place.named, what);
  }
};

// Anyone's link at the last name may be replaced as a name; only a trusted
// one is followed, so that nobody else can steer where the file is written.
SystemReplace::SystemReplace(const std::string& requested) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.place = walk(requested, true, "replace");
  if (s.place.missingDirectory) {
    errno = ENOENT;
    failSystem(requested, "replace");
  }
  if (::fstatat(s.place.dir.fd(), s.place.name.c_str(), &s.info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) failSystem(s.place.named, "look up");
    return;
  }
  if (S_ISDIR(s.info.st_mode)) {
    errno = EISDIR;
    failSystem(s.place.named, "replace");
  }
  s.regular = S_ISREG(s.info.st_mode);
}

SystemReplace::~SystemReplace() {
  if (state_->fd >= 0) ::close(state_->fd);
  if (!state_->temporary.empty() && !state_->moved) {
    ::unlinkat(state_->place.dir.fd(), state_->temporary.c_str(), 0);
  }
}

const std::string& SystemReplace::named() const { return state_->place.named; }
const std::string& SystemReplace::name() const { return state_->place.name; }
std::size_t SystemReplace::longestName() const { return NAME_MAX; }

// The file is read only as the file that was found, never through a link
// put there since.
bool SystemReplace::openForCompare(std::size_t size, FileHandle& file) {
  const State& s = *state_;
  if (!s.regular || static_cast<std::size_t>(s.info.st_size) != size) return false;
  int fd = ::openat(s.place.dir.fd(), s.place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Gone, swapped for a link, or not ours to read: write it anew.
    if (errno == ENOENT || errno == ELOOP || errno == EACCES || errno == EPERM) return false;
    failSystem(s.place.named, "open");
  }
  FileHandle opened(fd, s.place.named);
  struct stat now {};
  if (::fstat(fd, &now) != 0) failSystem(s.place.named, "look at");
  if (!S_ISREG(now.st_mode) || now.st_dev != s.info.st_dev || now.st_ino != s.info.st_ino) return false;
  file = std::move(opened);
  return true;
}

bool SystemReplace::createTemporary(const std::string& temporaryName, bool lastTry) {
  State& s = *state_;
  // 0600 until it is complete; O_NOFOLLOW and O_EXCL so that a link or a
  // file planted under the name is never written through.
  int fd = ::openat(s.place.dir.fd(), temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
  if (fd < 0) {
    if (errno == EEXIST && !lastTry) return false;
    failSystem(s.place.named, "create a temporary file for");
  }
  s.fd = fd;
  s.temporary = temporaryName;
  return true;
}

void SystemReplace::writeTemporary(std::string_view bytes) {
  State& s = *state_;
  if (!writeAll(s.fd, bytes)) s.abandon("write");
  // Only the bits and the group carry over: a set-user-ID bit on a file
  // that root rewrites would be a gift to whoever planted it. A group the
  // user may not give is no failure; the file gets the user's own.
  if (s.regular && ::fchown(s.fd, static_cast<uid_t>(-1), s.info.st_gid) != 0 && errno != EPERM &&
      errno != EINVAL) {
    s.abandon("keep the group of");
  }
  mode_t mode = s.regular ? (s.info.st_mode & 0777) : newFileMode();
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
  State& s = *state_;
  int dir = s.place.dir.fd();
  if (::renameat(dir, s.temporary.c_str(), dir, s.place.name.c_str()) != 0) s.abandon("rename");
  s.moved = true;
  finish();
  return true;
}

void SystemReplace::finish() { state_->place.dir.close(); }

}  // namespace briskole
