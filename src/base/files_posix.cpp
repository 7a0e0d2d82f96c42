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

namespace briskole {
namespace {

// Links followed for one name before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Calls `each` with the name of every entry of the directory `dirFd`. The
// entries are read straight into a buffer on the stack: a directory stream
// would allocate one and look at the descriptor first. Returns 0, or the
// error that kept the directory from being read.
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
      each(std::string_view(entry->d_name));
    }
  }
}

// Looks for a case variant of `name` in the directory `dirFd`. Returns
// false when the directory can not be read (errno tells why).
bool findCaseVariant(int dirFd, const std::string& name, std::string& found) {
  found.clear();
  int error = forEachEntry(dirFd, [&](std::string_view entry) {
    if (sameIgnoringCase(entry, name) && (found.empty() || found > entry)) found = entry;
  });
  errno = error;
  return error == 0;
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
    failSystem(path, "open", EISDIR);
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
bool readTrustedLink(int dirFd, const char* name, const std::string& named, const char* operation,
                     std::string& pointsTo) {
  int fd = ::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    failSystem(named, "follow", errno);
  }
  FileHandle link(fd, named);
  struct stat info {};
  if (::fstat(fd, &info) != 0) failSystem(named, "follow", errno);
  if (!S_ISLNK(info.st_mode)) return false;
  if (!trustedOwner(info.st_uid)) failForeignLink(named, operation, info.st_uid);
  char buffer[4096];
  ssize_t n = ::readlinkat(fd, "", buffer, sizeof buffer);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) failSystem(named, "follow", errno);
  pointsTo.assign(buffer, static_cast<std::size_t>(n));
  link.close();
  return true;
}

// Pushes the names of `path` between its slashes, last first, as views
// into it; empty ones and "." are left out, except a final "." that names a
// directory itself. Its slashes become NUL bytes, so that every name ends
// in one and is handed to the system where it stands.
void pushNames(std::string& path, std::vector<std::string_view>& names) {
  const std::size_t before = names.size();
  char* start = path.data();
  char* const end = start + path.size();
  for (;;) {
    char* slash = static_cast<char*>(std::memchr(start, '/', static_cast<std::size_t>(end - start)));
    char* stop = slash == nullptr ? end : slash;
    std::size_t size = static_cast<std::size_t>(stop - start);
    if (size > 0 && (size != 1 || *start != '.' || (slash == nullptr && before == 0))) names.emplace_back(start, size);
    if (slash == nullptr) break;
    *slash = '\0';
    start = slash + 1;
  }
  std::reverse(names.begin() + static_cast<std::ptrdiff_t>(before), names.end());
}

FileHandle openRoot(const std::string& named) {
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) failSystem(named, "open directory", errno);
  return FileHandle(fd, "/");
}

// Where a name leads once the directories on its way are walked: the
// directory that holds its last name, opened, and that name. No link is
// followed on the way unless it belongs to the user running the program or
// to root; a link of anyone else fails, naming it. At the last name a link
// of that kind is followed with `LastName::followed` (and then its
// directories are walked the same way), and what is there is looked at;
// with `LastName::unlooked` the last name is not looked at (whoever opens
// it with O_NOFOLLOW learns what it is).
enum class LastName { followed, unlooked };

struct Place {
  FileHandle dir;     // O_PATH, on the directory reached; not open for the working directory
  std::string name;   // the last name in it
  std::string named;  // how causes name it: the name asked for, and where it led
  bool missingDirectory = false;  // a directory on the way is not there
  bool exists = false;            // LastName::followed: something has the last name
  struct stat info;               // and what it is, not followed (when it exists)
  int borrowed = AT_FDCWD;        // the directory reached when `dir` is not open: one that is kept elsewhere

  int at() const { return dir.isOpen() ? dir.fd() : borrowed; }
};

Place walk(const std::string& requested, LastName last, const char* operation);

// What an open of a name that is not followed met.
enum class Opened { file, missing, trustedLink };

Place walk(const std::string& requested, LastName lastName, const char* operation) {
  Place place;
  place.named = requested;
  // A name in the working directory has no directory to walk, and one that
  // is not looked at is all there is to it (an empty one names the
  // directory itself).
  if (lastName == LastName::unlooked && requested.find('/') == std::string::npos) {
    place.name = requested.empty() ? std::string(".") : requested;
    return place;
  }
  // The names still to walk, the next one last. Each is a view into
  // `split` or into a link's target in `targets`, and ends in a NUL byte.
  std::string split = requested;
  std::list<std::string> targets;
  std::vector<std::string_view> names;
  names.reserve(8);
  pushNames(split, names);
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
  auto shown = [&](std::string_view name) {
    std::string here = walked;
    if (!here.empty() && here.back() != '/') here += '/';
    here += name;
    return here;
  };
  int links = 0;
  while (!names.empty()) {
    std::string_view name = names.back();
    names.pop_back();
    bool last = names.empty();
    if (last && lastName == LastName::unlooked) {
      place.name = name;
      break;
    }
    if (last) {
      int looked = ::fstatat(dirFd(), name.data(), &place.info, AT_SYMLINK_NOFOLLOW);
      if (looked != 0 && errno != ENOENT) failSystem(requested, operation, errno);
      place.exists = looked == 0;
      if (!place.exists || !S_ISLNK(place.info.st_mode) || !trustedOwner(place.info.st_uid)) {
        place.name = name;
        break;
      }
    } else {
      int fd = ::openat(dirFd(), name.data(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) {
        std::string here = shown(name);
        place.dir.close();
        place.dir.reset(fd, here);
        walked = std::move(here);
        continue;
      }
      if (errno == ENOENT) {
        place.missingDirectory = true;
        return place;
      }
      if (errno != ENOTDIR) failSystem(requested, operation, errno);
    }
    // A link: followed only when it is trusted; what it points to is
    // walked from the directory it is in.
    std::string pointsTo;  // stays empty when the name is no longer a link
    if (!readTrustedLink(dirFd(), name.data(), shown(name), operation, pointsTo)) {
      struct stat info {};
      if (!last && ::fstatat(dirFd(), name.data(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode) &&
          !S_ISLNK(info.st_mode)) {
        failSystem(requested, operation, ENOTDIR);
      }
    }
    // A name that keeps changing under the walk counts as a link followed,
    // so that swapping it back and forth can not keep the walk going.
    if (++links > kMaxLinks) {
      failSystem(requested, "follow", ELOOP);
    }
    if (pointsTo.empty()) {
      names.push_back(name);  // changed meanwhile: look again
      continue;
    }
    enter(pointsTo);
    if (last) place.named = requested + " -> " + pointsTo;
    std::size_t before = names.size();
    pushNames(targets.emplace_back(std::move(pointsTo)), names);
    if (names.size() == before) names.push_back(".");
  }
  return place;
}

// Opens the regular file `name` in `dirFd` for reading. Without O_NONBLOCK
// a FIFO would wait for a writer for ever; O_NOCTTY keeps a terminal device
// from becoming ours; O_NOFOLLOW reads no link put there since the walk.
// A link met there is told apart: a trusted one is for the caller to
// follow, another user's fails (or, `foreign` says, is no file). No such
// file is `missing`; every other error, and anything but a regular file,
// fails.
Opened openRegularAt(int dirFd, const char* name, const std::string& named, FileHandle& file,
                     ForeignLink foreign = ForeignLink::fails, int flags = 0, mode_t mode = 0,
                     struct stat* seen = nullptr) {
  int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | flags, mode);
  if (fd < 0) {
    int error = errno;
    if (error == ENOENT) return Opened::missing;
    struct stat info {};
    if ((error == ENXIO || error == ELOOP) && ::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      // A socket can not be opened at all; say what it is rather than ENXIO.
      if (error == ENXIO && S_ISSOCK(info.st_mode)) failNotRegular(named, info.st_mode);
      if (error == ELOOP && S_ISLNK(info.st_mode)) {
        if (trustedOwner(info.st_uid)) return Opened::trustedLink;
        if (foreign == ForeignLink::isMissing) return Opened::missing;
        failForeignLink(named, "open", info.st_uid);
      }
    }
    failSystem(named, "open", error);
  }
  struct stat info;  // filled by fstat
  if (::fstat(fd, &info) != 0) {
    int error = errno;
    ::close(fd);
    failSystem(named, "look at", error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    failNotRegular(named, info.st_mode);
  }
  if (seen != nullptr) *seen = info;
  file.reset(fd, named);
  return Opened::file;
}

// Opens `path` as openRegularAt does, following a trusted link at its last
// name. `place` is left where the open was made.
Opened openFollowing(const std::string& path, Place& place, FileHandle& file, ForeignLink foreign, int flags = 0,
                     mode_t mode = 0, struct stat* seen = nullptr) {
  place = walk(path, LastName::unlooked, "open");
  if (place.missingDirectory) return Opened::missing;
  Opened result = openRegularAt(place.at(), place.name.c_str(), path, file, foreign, flags, mode, seen);
  if (result != Opened::trustedLink) return result;
  place.dir.close();
  place = walk(path, LastName::followed, "open");
  if (place.missingDirectory) return Opened::missing;
  result = openRegularAt(place.at(), place.name.c_str(), path, file, foreign, flags, mode, seen);
  if (result != Opened::trustedLink) return result;
  failSystem(path, "open", ELOOP);  // swapped for another link meanwhile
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
                             ForeignLink foreign) {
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
  if (openRegularAt(dirFd, variant.c_str(), variantPath, file, foreign) != Opened::file) {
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
namespace {

// Where the last name of `path` starts.
std::size_t nameStartOf(const std::string& path) {
  const auto* slash = static_cast<const char*>(::memrchr(path.data(), '/', path.size()));
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path.data()) + 1;
}

// A last name that is no entry of its own directory's: walked as a whole.
bool walkedAsAWhole(std::string_view name) { return name.empty() || name == "." || name == ".."; }

}  // namespace

int DirectoryReader::walkedTo(const std::string& path, std::string_view dir, const char* operation) {
  const Walked* known = nullptr;
  for (const Walked& directory : walked_) {
    if (directory.dir.size() == dir.size() && std::memcmp(directory.dir.data(), dir.data(), dir.size()) == 0) {
      known = &directory;
      break;
    }
  }
  if (known == nullptr) {
    Place place = walk(path, LastName::unlooked, operation);
    // A board's files are in a few directories: room for them at once.
    if (walked_.capacity() == 0) walked_.reserve(4);
    known = &walked_.emplace_back(Walked{std::string(dir), std::move(place.dir), place.missingDirectory});
  }
  if (known->missing) return -1;
  return known->handle.isOpen() ? known->handle.fd() : AT_FDCWD;
}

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
  struct stat info {};
  if (::fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return path;
  if (errno != ENOENT) failSystem(path, "look up", errno);
  std::string dir, name, variant;
  splitPath(path, dir, name);
  int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) failSystem(dir, "read directory", errno);
  FileHandle opened(fd, dir);
  if (!findCaseVariant(fd, name, variant)) failSystem(dir, "read directory", errno);
  opened.close();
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

FileHandle openLockFile(const std::string& path) {
  Place place;
  FileHandle file;
  struct stat info {};
  if (openFollowing(path, place, file, ForeignLink::fails, O_CREAT, 0600, &info) != Opened::file) {
    failSystem(path, "open", ENOENT);  // its directory is not there
  }
  // Whoever may open it may hold it: nobody else.
  if ((info.st_mode & 077) != 0 && info.st_uid == ::geteuid() && ::fchmod(file.fd(), 0600) != 0) {
    failSystem(path, "set the permissions of", errno);
  }
  if (info.st_uid == 0) giveToDirectoryOwner(file.fd(), place.at(), path);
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

bool sameExistingFile(const std::string& a, const std::string& b) {
  struct stat info[2];  // filled by stat
  const std::string* paths[] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    if (::stat(paths[i]->c_str(), &info[i]) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return false;
      failSystem(*paths[i], "look at", errno);
    }
  }
  return info[0].st_dev == info[1].st_dev && info[0].st_ino == info[1].st_ino;
}

namespace {

// Looks at the last name `name` of `requested` in the directory `at` that
// a DirectoryReader walked to, as walk() looks at a last name, and leaves
// `place` there. False when it is a trusted link, which the caller follows
// with a walk of its own.
bool lookAtLastName(int at, std::string_view name, const std::string& requested, const char* operation,
                    Place& place) {
  place.borrowed = at;
  int looked = ::fstatat(at, name.data(), &place.info, AT_SYMLINK_NOFOLLOW);
  if (looked != 0 && errno != ENOENT) failSystem(requested, operation, errno);
  place.exists = looked == 0;
  if (place.exists && S_ISLNK(place.info.st_mode) && trustedOwner(place.info.st_uid)) return false;
  place.name = name;
  return true;
}

// The place of the last name of `path`, to be replaced: in the directory
// as `directories` walked it, or by a walk of its own for a trusted link
// there or a last name that is no entry. False when the directory does not
// exist.
bool placeToReplace(const std::string& path, DirectoryReader& directories, Place& place) {
  const std::size_t nameStart = nameStartOf(path);
  const std::string_view name = std::string_view(path).substr(nameStart);
  if (!walkedAsAWhole(name)) {
    const int at = directories.walkedTo(path, std::string_view(path.data(), nameStart), "replace");
    if (at == -1) return false;
    place.named = path;
    // The name ends the path, so it ends in its NUL byte.
    if (lookAtLastName(at, name, path, "replace", place)) return true;
  }
  place = walk(path, LastName::followed, "replace");
  return !place.missingDirectory;
}

}  // namespace

void removeTemporariesBeside(const std::string& path, const std::vector<std::string_view>& names,
                             DirectoryReader& directories) {
  // The directory as the replacements of the set found it; a trusted link
  // at the name is followed by a walk of its own, as a replacement does.
  Place place;
  if (!placeToReplace(path, directories, place)) return;
  std::vector<std::string> found;
  int error = forEachEntry(place.at(), [&](std::string_view entry) {
    if (isTemporaryOfAny(entry, names)) found.emplace_back(entry);
  });
  if (error != 0) failSystem(path, "look for temporary files beside", error);
  std::string dir, name;
  if (!found.empty()) splitPath(path, dir, name);
  for (const std::string& entry : found) {
    // One that is not ours to remove (in a sticky directory) stays.
    if (::unlinkat(place.at(), entry.c_str(), 0) != 0 && errno != ENOENT && errno != EPERM && errno != EACCES &&
        errno != EISDIR) {
      failSystem(joinPath(dir, entry), "remove", errno);
    }
  }
  place.dir.close();
}

struct SystemReplace::State {
  Place place;
  bool regular = false;  // an existing regular file: its bits and group are kept
  bool newFile = false;   // a new file for another program to take
  std::string temporary;  // the name of the temporary file, once created
  int fd = -1;            // open on it while it is written
  bool moved = false;

  // Removes the temporary file and fails `what` with the error in errno.
  [[noreturn]] void abandon(const char* what) {
    int saved = errno;
    if (fd >= 0) ::close(fd);
    fd = -1;
    ::unlinkat(place.at(), temporary.c_str(), 0);
    temporary.clear();
    failSystem(place.named, what, saved);
  }
};

// Anyone's link at the last name may be replaced as a name; only a trusted
// one is followed, so that nobody else can steer where the file is written.
SystemReplace::SystemReplace(const std::string& requested, DirectoryReader& directories)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  // The last name looked at in the directory as the walk does it; a trusted
  // link there is followed by a walk of its own.
  if (!placeToReplace(requested, directories, s.place)) failSystem(requested, "replace", ENOENT);
  if (!s.place.exists) return;
  if (S_ISDIR(s.place.info.st_mode)) {
    failSystem(s.place.named, "replace", EISDIR);
  }
  s.regular = S_ISREG(s.place.info.st_mode);
}

SystemReplace::SystemReplace(const std::string& directory, const std::string& standIn, NewFile)
    : state_(std::make_unique<State>()) {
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
  s.newFile = true;
}

SystemReplace::~SystemReplace() {
  if (state_->fd >= 0) ::close(state_->fd);
  if (!state_->temporary.empty() && !state_->moved) {
    ::unlinkat(state_->place.at(), state_->temporary.c_str(), 0);
  }
}

const std::string& SystemReplace::named() const { return state_->place.named; }
const std::string& SystemReplace::name() const { return state_->place.name; }

// The file is read only as the file that was found, never through a link
// put there since.
bool SystemReplace::openForCompare(std::size_t size, FileHandle& file) {
  const State& s = *state_;
  if (!s.regular || static_cast<std::size_t>(s.place.info.st_size) != size) return false;
  int fd = ::openat(s.place.at(), s.place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Gone, swapped for a link, or not ours to read: write it anew.
    if (errno == ENOENT || errno == ELOOP || errno == EACCES || errno == EPERM) return false;
    failSystem(s.place.named, "open", errno);
  }
  struct stat now;  // filled by fstat
  if (::fstat(fd, &now) != 0) {
    int error = errno;
    ::close(fd);
    failSystem(s.place.named, "look at", error);
  }
  if (!S_ISREG(now.st_mode) || now.st_dev != s.place.info.st_dev || now.st_ino != s.place.info.st_ino) {
    ::close(fd);
    return false;
  }
  file.reset(fd, s.place.named);
  return true;
}

bool SystemReplace::createTemporary(std::string& temporaryName, bool lastTry) {
  State& s = *state_;
  // 0600 until it is complete; O_NOFOLLOW and O_EXCL so that a link or a
  // file planted under the name is never written through.
  int fd = ::openat(s.place.at(), temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
  if (fd < 0) {
    if (errno == EEXIST && !lastTry) return false;
    failSystem(s.place.named, "create a temporary file for", errno);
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
  if (s.newFile) giveToDirectoryOwner(s.fd, s.place.at(), s.place.named);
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
    if (fd < 0) failSystem(s.place.named, "write to the disk", errno);
    FileHandle opened(fd, s.place.named);
    if (::fsync(fd) != 0) failSystem(s.place.named, "write to the disk", errno);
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
