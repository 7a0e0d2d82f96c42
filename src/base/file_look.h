#pragma once
// What stands at a name, found by looking only, for the checks a sysop
// runs before the first run. The POSIX part lives in file_look_posix.cpp,
// the Windows one in file_look_win32.cpp.

#include <cstdint>
#include <string>

namespace briskole {

struct OutputLook {
  enum class Kind {
    missing,         // nothing there yet: a run creates the file
    regular,         // a regular file (at the end of the followed links)
    directory,       // a directory: a run fails on it
    other,           // a FIFO, a device or a socket
    otherUsersLink,  // a link of another user: a run replaces the link itself
  };
  Kind kind = Kind::missing;
  std::string written;  // the name a run writes: `path`, or where its links lead
};

// Looks at `path` as replaceFile would treat it, following only the links
// of this user or of root. Fails when the system can not tell.
OutputLook lookAtOutput(const std::string& path);

// The size in bytes of the file at `path`, links followed. Fails as a look
// at it would.
std::uint64_t fileSize(const std::string& path);

}  // namespace briskole
