/*
 * Follows links one at a time with lstat and readlink, because stat would follow each of them
 * whoever owns it. The name reached so far is kept in look.written, which each turn of the loop
 * looks at anew.
 */
#include "base/file_look.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/files.h"

namespace briskole {
namespace {

constexpr int kMaxLinks = 40;

bool trustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

}  // namespace

OutputLook lookAtOutput(const std::string& path) {
  OutputLook look;
  look.written = path;
  for (int links = 0;; ++links) {
    // Forty links may be followed; when the fortieth leads to another trusted link, the next turn
    // fails with ELOOP.
    if (links > kMaxLinks) failSystem(path, "follow", ELOOP);
    struct stat info;
    if (::lstat(look.written.c_str(), &info) != 0) {
      if (errno != ENOENT) failSystem(look.written, "look at", errno);
      look.kind = OutputLook::Kind::missing;
      return look;
    }
    if (S_ISLNK(info.st_mode)) {
      if (!trustedOwner(info.st_uid)) {
        look.kind = OutputLook::Kind::otherUsersLink;
        return look;
      }
      char buffer[4096];
      ssize_t n = ::readlink(look.written.c_str(), buffer, sizeof buffer);
      if (n < 0) failSystem(look.written, "follow", errno);
      // readlink cuts a long target without saying so, so a full buffer counts as too long.
      if (n == 0 || n == static_cast<ssize_t>(sizeof buffer)) failSystem(look.written, "follow", ENAMETOOLONG);
      std::string pointsTo(buffer, static_cast<std::size_t>(n));
      if (pointsTo.front() != '/') {
        std::string dir, name;
        splitPath(look.written, dir, name);
        // A relative target starts from the link's own directory: "a/b" pointing to "c" gives
        // "a/c", and "/b" gives "/c".
        pointsTo = (dir == "." ? "" : dir == "/" ? "/" : dir + "/") + pointsTo;
      }
      look.written = pointsTo;
      continue;
    }
    look.kind = S_ISREG(info.st_mode)   ? OutputLook::Kind::regular
                : S_ISDIR(info.st_mode) ? OutputLook::Kind::directory
                                        : OutputLook::Kind::other;
    return look;
  }
}

std::uint64_t fileSize(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) failSystem(path, "look at", errno);
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace briskole
