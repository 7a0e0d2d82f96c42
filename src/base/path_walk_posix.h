#pragma once
// The path walk of the POSIX file layer: a path followed one directory at a
// time from where it starts, each symbolic link on the way followed only
// when it belongs to the runner or to root, and the last name opened or
// looked at in the directory reached. For base/*_posix.cpp only; files.h
// is the program's interface to it.

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>

#include "base/files.h"
#include "base/owner_rules.h"

namespace briskole {

// `name` in `dir` ("." for the working directory), as a path.
std::string joinPath(const std::string& dir, const std::string& name);

// Never returns: fails opening `path`, which is a directory or `mode`
// says is no regular file, naming what it is.
[[noreturn]] void failNotRegular(const std::string& path, mode_t mode);

// Whether a link of `owner` may be followed: it is the runner's or root's.
bool trustedOwner(uid_t owner);

// The cause of a link that is not followed: whose it is tells the operator
// where to look.
[[noreturn]] void failForeignLink(const std::string& link, const char* operation, uid_t owner);

// Where a name leads once the directories on its way are walked: the
// directory that holds its last name, opened, and that name. No link is
// followed on the way unless it belongs to the user running the program or
// to root; a link of anyone else fails, naming it. At the last name a link
// of that kind is followed with `LastName::followed` (and then its
// directories are walked the same way), and what is there is looked at;
// with `LastName::unlooked` the last name is not looked at (whoever opens
// it with O_NOFOLLOW learns what it is).
enum class LastName { followed, unlooked };

// What a directory on the way that can not be walked (one that may not be
// searched, or a file in a directory's place) does: fails the walk, or
// ends it with `Place::missingDirectory` and the reason in `Place::wayError`
// (EACCES, EPERM or ENOTDIR). Any other error fails either way.
enum class WayErrors { fail, told };

struct Place {
  FileHandle dir;     // O_PATH, on the directory reached; not open for the working directory
  std::string name;   // the last name in it
  std::string named;  // how causes name it: the name asked for, and where it led
  bool missingDirectory = false;  // a directory on the way is not there
  int wayError = ENOENT;          // why, with WayErrors::told
  bool exists = false;            // LastName::followed: something has the last name
  struct stat info;               // and what it is, not followed (when it exists)
  int borrowed = AT_FDCWD;        // the directory reached when `dir` is not open: one that is kept elsewhere

  int at() const { return dir.isOpen() ? dir.fd() : borrowed; }
};

Place walk(const std::string& requested, LastName last, const char* operation, WayErrors way = WayErrors::fail);

// For a name in the working directory (no slash in `requested`), `place`
// made where walk() with LastName::unlooked leaves it, and true; false,
// `place` untouched, for any other.
bool placeInWorkingDirectory(const std::string& requested, Place& place);

// The owner, group, permission bits and links of what `info` describes.
Ownership ownershipOf(const struct stat& info);

// The owner, group and permission bits of the directory `dirFd` (AT_FDCWD
// for the working directory); fails naming `named`, a file in it.
Ownership directoryOwnership(int dirFd, const std::string& named);

// What an open of a name that is not followed met.
enum class Opened { file, missing, trustedLink };

// Opens the regular file `name` in `dirFd` for reading. Without O_NONBLOCK
// a FIFO would wait for a writer for ever; O_NOCTTY keeps a terminal device
// from becoming ours; O_NOFOLLOW reads no link put there since the walk.
// A link met there is told apart: a trusted one is for the caller to
// follow, another user's fails (or, `foreign` says, is no file). No such
// file is `missing`; every other error, and anything but a regular file,
// fails. A file with more than one hard link that hardLinkTrusted refuses
// fails too.
Opened openRegularAt(int dirFd, const char* name, const std::string& named, FileHandle& file,
                     ForeignLink foreign = ForeignLink::fails, int flags = 0, mode_t mode = 0,
                     struct stat* seen = nullptr);

// Opens `path` as openRegularAt does, following a trusted link at its last
// name. `place` is left where the open was made, except after a file
// opened by a name in the working directory, which needs no place.
Opened openFollowing(const std::string& path, Place& place, FileHandle& file, ForeignLink foreign, int flags = 0,
                     mode_t mode = 0, struct stat* seen = nullptr);

// Where the last name of `path` starts.
std::size_t nameStartOf(const std::string& path);

// A last name that is no entry of its own directory's: walked as a whole.
bool walkedAsAWhole(std::string_view name);

// Looks at the last name `name` of `requested` in the directory `at` that
// a DirectoryReader walked to, as walk() looks at a last name, and leaves
// `place` there. False when it is a trusted link, which the caller follows
// with a walk of its own.
bool lookAtLastName(int at, std::string_view name, const std::string& requested, const char* operation,
                    Place& place);

// The place of the last name of `path`, to be replaced: in the directory
// as `directories` walked it, or by a walk of its own for a trusted link
// there or a last name that is no entry. False when the directory does not
// exist. `place.named` stays empty where it would be `path` itself.
bool placeToReplace(const std::string& path, DirectoryReader& directories, Place& place);

}  // namespace briskole
