// The path walk (see path_walk_posix.h): the one place where the POSIX
// build follows a path, so that the rule about links holds for every file
// the program opens, looks at or replaces.

#include "base/path_walk_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <vector>
#include <unistd.h>

#include "base/failure.h"

namespace briskole {
namespace {

// Links followed for one name before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISCHR(mode)) return "not a regular file (a character device)";
  if (S_ISBLK(mode)) return "not a regular file (a block device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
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

// Whether `error`, met on the way, ends a walk with `way` short of its
// last name rather than failing it.
bool endsTheWalk(WayErrors way, int error) {
  return way == WayErrors::told && (error == EACCES || error == EPERM || error == ENOTDIR);
}

FileHandle openRoot(const std::string& named) {
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) failSystem(named, "open directory", errno);
  return FileHandle(fd, "/");
}

}  // namespace

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir == ".") return name;
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

[[noreturn]] void failNotRegular(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) {
    failSystem(path, "open", EISDIR);
  }
  fail(path, "open", kindOf(mode));
}

bool trustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

[[noreturn]] void failForeignLink(const std::string& link, const char* operation, uid_t owner) {
  fail(link, operation, "a symbolic link of another user (uid " + std::to_string(owner) + "), not followed");
}

Ownership ownershipOf(const struct stat& info) {
  return Ownership{static_cast<std::uint32_t>(info.st_uid), static_cast<std::uint32_t>(info.st_gid),
                   static_cast<std::uint32_t>(info.st_mode & 07777), static_cast<std::uint64_t>(info.st_nlink)};
}

Ownership directoryOwnership(int dirFd, const std::string& named) {
  struct stat info {};
  if (::fstatat(dirFd, "", &info, AT_EMPTY_PATH) != 0) failSystem(named, "look at the directory of", errno);
  return ownershipOf(info);
}

bool placeInWorkingDirectory(const std::string& requested, Place& place) {
  if (requested.find('/') != std::string::npos) return false;
  place.named = requested;
  if (requested.empty()) {
    place.name = ".";
  } else {
    place.name = requested;
  }
  return true;
}

namespace {

// walk(), leaving `place.named` empty unless `named` (or a link at the last
// name changed it): DirectoryReader keeps only the directory.
Place walkTo(const std::string& requested, LastName lastName, const char* operation, WayErrors way, bool named) {
  Place place;
  // A name in the working directory has no directory to walk, and one that
  // is not looked at is all there is to it (an empty one names the
  // directory itself).
  if (lastName == LastName::unlooked && placeInWorkingDirectory(requested, place)) return place;
  if (named) place.named = requested;
  const bool inWorkingDirectory = requested.find('/') == std::string::npos;
  // A name in the working directory that is looked at is looked at where
  // it stands; only a trusted link there takes the walk below.
  if (inWorkingDirectory && !requested.empty()) {
    int looked = ::fstatat(AT_FDCWD, requested.c_str(), &place.info, AT_SYMLINK_NOFOLLOW);
    if (looked != 0 && errno != ENOENT) {
      if (endsTheWalk(way, errno)) {
        place.missingDirectory = true;
        place.wayError = errno;
        return place;
      }
      failSystem(requested, operation, errno);
    }
    place.exists = looked == 0;
    if (!place.exists || !S_ISLNK(place.info.st_mode) || !trustedOwner(place.info.st_uid)) {
      place.name = requested;
      return place;
    }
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
      place.dir = openRoot(place.named.empty() ? requested : place.named);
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
  // The walked path one name further, in place.
  auto walkOn = [&](std::string_view name) {
    if (!walked.empty() && walked.back() != '/') walked += '/';
    walked += name;
  };
  // The walk ends short of the last name: a directory on the way is not
  // there (or, told, can not be walked).
  auto told = [&](int error) { return endsTheWalk(way, error); };
  auto stopped = [&](int error) {
    place.missingDirectory = true;
    place.wayError = error;
    return std::move(place);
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
      if (looked != 0 && errno != ENOENT) {
        // The directory that holds it may not be searched, say.
        if (told(errno)) return stopped(errno);
        failSystem(requested, operation, errno);
      }
      place.exists = looked == 0;
      if (!place.exists || !S_ISLNK(place.info.st_mode) || !trustedOwner(place.info.st_uid)) {
        place.name = name;
        break;
      }
    } else {
      int fd = ::openat(dirFd(), name.data(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) {
        place.dir.close();
        walkOn(name);
        place.dir.reset(fd, walked);
        continue;
      }
      if (errno == ENOENT || (errno != ENOTDIR && told(errno))) return stopped(errno);
      if (errno != ENOTDIR) failSystem(requested, operation, errno);
    }
    // A link: followed only when it is trusted; what it points to is
    // walked from the directory it is in.
    std::string pointsTo;  // stays empty when the name is no longer a link
    if (!readTrustedLink(dirFd(), name.data(), shown(name), operation, pointsTo)) {
      struct stat info {};
      if (!last && ::fstatat(dirFd(), name.data(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode) &&
          !S_ISLNK(info.st_mode)) {
        if (told(ENOTDIR)) return stopped(ENOTDIR);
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

}  // namespace

Place walk(const std::string& requested, LastName lastName, const char* operation, WayErrors way) {
  return walkTo(requested, lastName, operation, way, true);
}

Opened openRegularAt(int dirFd, const char* name, const std::string& named, FileHandle& file,
                     ForeignLink foreign, int flags, mode_t mode, struct stat* seen) {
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
  // The file opened is judged, not a name that may have changed since.
  if (info.st_nlink > 1) {
    Ownership dir;
    try {
      dir = directoryOwnership(dirFd, named);
    } catch (const Failure&) {
      ::close(fd);
      throw;
    }
    if (!hardLinkTrusted(dir, ownershipOf(info), static_cast<std::uint32_t>(::geteuid()))) {
      ::close(fd);
      throw untrustedHardLink(named, "open", ownershipOf(info));
    }
  }
  if (seen != nullptr) *seen = info;
  file.reset(fd, named);
  return Opened::file;
}

Opened openFollowing(const std::string& path, Place& place, FileHandle& file, ForeignLink foreign, int flags,
                     mode_t mode, struct stat* seen) {
  // A name in the working directory is opened where it stands, and its
  // place made only when it is no file there: only a trusted link there
  // takes a walk.
  Opened result;
  if (!path.empty() && path.find('/') == std::string::npos) {
    result = openRegularAt(AT_FDCWD, path.c_str(), path, file, foreign, flags, mode, seen);
    if (result == Opened::file) return result;
    placeInWorkingDirectory(path, place);
  } else {
    place = walk(path, LastName::unlooked, "open");
    if (place.missingDirectory) return Opened::missing;
    result = openRegularAt(place.at(), place.name.c_str(), path, file, foreign, flags, mode, seen);
  }
  if (result != Opened::trustedLink) return result;
  place.dir.close();
  place = walk(path, LastName::followed, "open");
  if (place.missingDirectory) return Opened::missing;
  result = openRegularAt(place.at(), place.name.c_str(), path, file, foreign, flags, mode, seen);
  if (result != Opened::trustedLink) return result;
  failSystem(path, "open", ELOOP);  // swapped for another link meanwhile
}

// Where the last name of `path` starts.
std::size_t nameStartOf(const std::string& path) {
  const auto* slash = static_cast<const char*>(::memrchr(path.data(), '/', path.size()));
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path.data()) + 1;
}

// A last name that is no entry of its own directory's: walked as a whole.
bool walkedAsAWhole(std::string_view name) { return name.empty() || name == "." || name == ".."; }

int DirectoryReader::walkedTo(const std::string& path, std::string_view dir, const char* operation) {
  const Walked* known = nullptr;
  for (const Walked& directory : walked_) {
    if (directory.dir.size() == dir.size() && std::memcmp(directory.dir.data(), dir.data(), dir.size()) == 0) {
      known = &directory;
      break;
    }
  }
  // The walk is a function of its own, so that a directory walked before,
  // which most files of a set are in, is found without its cost.
  if (known == nullptr) known = &walkAnew(path, dir, operation);
  if (known->missing) return -1;
  return known->handle.isOpen() ? known->handle.fd() : AT_FDCWD;
}

const DirectoryReader::Walked& DirectoryReader::walkAnew(const std::string& path, std::string_view dir,
                                                        const char* operation) {
  Place place = walkTo(path, LastName::unlooked, operation, WayErrors::fail, false);
  // A board's files are in a few directories: room for them at once.
  if (walked_.capacity() == 0) walked_.reserve(4);
  return walked_.emplace_back(dir, std::move(place.dir), place.missingDirectory);
}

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
    // The name ends the path, so it ends in its NUL byte.
    if (lookAtLastName(at, name, path, "replace", place)) return true;
  }
  place = walk(path, LastName::followed, "replace");
  return !place.missingDirectory;
}

}  // namespace briskole
