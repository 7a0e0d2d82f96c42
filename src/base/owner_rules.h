#pragma once
// Who may have put a file where a run finds it, judged from owners and
// permission bits alone, so that each rule is written once and can be
// checked on any system: a file with more than one hard link, the board's
// lock file, a temporary file an earlier run left. The POSIX file layer
// asks them; the causes of what they refuse are made here too.

#include <cstdint>
#include <string>

#include "base/failure.h"

namespace briskole {

// The owner, group and permission bits of a file or a directory, and its
// number of hard links.
struct Ownership {
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;  // the permission bits (07777)
  std::uint64_t links = 1;
};

// Whether a run of `runner` may use the regular file `file`, found under a
// name in `dir`. A file with one link is the directory's own. One with more
// is trusted only when every user but root and the runner who may write
// the directory (its owner, who may give itself the right; its group, when
// the group may write it; anyone, when anyone may) could have made the link
// under the kernel's protected-hardlinks rule: owns the file, or may read
// and write it. Whether the kernel's setting is on does not matter. A user
// whose groups are not known is held to both the group's and the others'
// bits.
bool hardLinkTrusted(const Ownership& dir, const Ownership& file, std::uint32_t runner);

// The cause for a file that hardLinkTrusted refuses, named `path`.
Failure untrustedHardLink(const std::string& path, const char* operation, const Ownership& file);

// What is wrong with an existing lock file `file` in `dir` for `runner`:
// it must belong to the runner, to root or to the directory's owner, and
// others may not write it.
enum class LockFileVerdict { fine, foreignOwner, writableByOthers };
LockFileVerdict judgeLockFile(const Ownership& dir, const Ownership& file, std::uint32_t runner);

// The cause for the lock file `path` that `verdict` refuses, or that the
// runner may not open (LockFileVerdict::fine), owned by `ownerName`.
Failure refusedLockFile(const std::string& path, LockFileVerdict verdict, const Ownership& file,
                        const std::string& ownerName);

// The fix for a lock file that can not be created in the directory
// `absoluteDir` by the account `runnerName`: the file made once for it.
std::string lockFileCreationFix(const std::string& absoluteDir, const std::string& lockName,
                                const std::string& runnerName);

// Whether a temporary file `file` that an earlier run left in `dir` is the
// runner's to remove: it belongs to the runner or to the directory's owner.
bool leftoverRemovable(const Ownership& dir, const Ownership& file, std::uint32_t runner);

}  // namespace briskole
