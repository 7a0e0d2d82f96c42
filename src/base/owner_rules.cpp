/*
 * Judges from owner ids, group ids and permission bits alone whether a file found in a directory
 * may be used or removed, and words the causes of a refusal. The judging functions make no system
 * calls and keep no state, so the caller gathers both Ownership values first, as openRegularAt
 * does from the opened file. On a refusal the caller hands the same file's Ownership to the
 * matching cause function, which returns the Failure and leaves the throwing to the caller.
 */
#include "base/owner_rules.h"

#include <cstdio>

namespace briskole {
namespace {

constexpr std::uint32_t kGroupReadWrite = 060;
constexpr std::uint32_t kOthersReadWrite = 006;
constexpr std::uint32_t kGroupWrite = 020;
constexpr std::uint32_t kOthersWrite = 002;

// Every bit asked for must be set: 0640 & 060 is 040, so a group that may only read does not pass.
bool grants(std::uint32_t mode, std::uint32_t bits) { return (mode & bits) == bits; }

// The permission bits as chmod takes them: "0600".
std::string modeText(std::uint32_t mode) {
  // The mask leaves at most four octal digits, so the text and its NUL byte fit.
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

bool hardLinkTrusted(const Ownership& dir, const Ownership& file, std::uint32_t runner) {
  if (file.links <= 1) return true;
  // Whoever is not the file's owner reads and writes it by its group's bits
  // or by the others', as its groups fall.
  const bool anyone = grants(file.mode, kGroupReadWrite | kOthersReadWrite);
  auto mayHaveLinked = [&](std::uint32_t user) { return user == 0 || user == runner || user == file.owner || anyone; };
  if (!mayHaveLinked(dir.owner)) return false;
  if ((dir.mode & kGroupWrite) != 0) {
    // Members of another group may fall under the file's group bits or the others', so 0660 is not
    // enough for them, while 0666 is.
    const bool members = dir.group == file.group ? grants(file.mode, kGroupReadWrite) : anyone;
    if (!members) return false;
  }
  // The sticky bit makes no difference here: a 01777 directory is held to the same rule as 0777.
  return (dir.mode & kOthersWrite) == 0 || anyone;
}

Failure untrustedHardLink(const std::string& path, const char* operation, const Ownership& file) {
  return Failure(path, operation,
                 "one of " + std::to_string(file.links) + " hard links to a file of uid " + std::to_string(file.owner) +
                     " (mode " + modeText(file.mode) +
                     ") that a user who may write its directory could have made without the right to it, not "
                     "used")
      .withFix("if the board made that link, put a copy or a symbolic link of this account's in its place; if not, "
               "remove it");
}

LockFileVerdict judgeLockFile(const Ownership& dir, const Ownership& file, std::uint32_t runner) {
  // The owner is judged first, so a foreign file that others may also write is reported as
  // foreignOwner.
  if (file.owner != runner && file.owner != 0 && file.owner != dir.owner) return LockFileVerdict::foreignOwner;
  if ((file.mode & kOthersWrite) != 0) return LockFileVerdict::writableByOthers;
  return LockFileVerdict::fine;
}

Failure refusedLockFile(const std::string& path, LockFileVerdict verdict, const Ownership& file,
                        const std::string& ownerName) {
  std::string belongs = "belongs to " + ownerName + " (mode " + modeText(file.mode) + ")";
  const std::string removeIt = "remove the file to let this account own it";
  switch (verdict) {
    case LockFileVerdict::foreignOwner:
      return Failure(path, "open", belongs + ", not to this account, root or the directory's owner").withFix(removeIt);
    case LockFileVerdict::writableByOthers:
      return Failure(path, "open", belongs + ", and others may write it").withFix(removeIt);
    case LockFileVerdict::fine: break;
  }
  return Failure(path, "open", belongs).withFix("run briskole as " + ownerName + ", or " + removeIt);
}

std::string lockFileCreationFix(const std::string& absoluteDir, const std::string& lockName,
                                const std::string& runnerName) {
  // The root directory already ends in its slash; joining it plainly would give "//name".
  std::string file = absoluteDir == "/" ? "/" + lockName : absoluteDir + "/" + lockName;
  return "the account " + runnerName + " may not create files in " + absoluteDir +
         ": make the lock file once for it with: install -m 600 -o " + runnerName + " /dev/null " + file;
}

// Unlike judgeLockFile, root's ownership alone does not suffice: with runner and directory owner
// both 1001, a file of uid 0 stays.
bool leftoverRemovable(const Ownership& dir, const Ownership& file, std::uint32_t runner) {
  return file.owner == runner || file.owner == dir.owner;
}

}  // namespace briskole
