#include "app/output_fixes.h"

#include "base/absolute_path.h"
#include "base/journal_stream.h"

namespace briskole {
namespace {

// A directory on a file system this process sees read-only. Under a
// systemd unit that is the unit's sandbox, whatever the permissions say:
// only the unit can let it write there.
std::string readOnlyFix(const std::string& dir, const std::string& shown) {
  if (!outputGoesToJournal()) return shown + " is on a file system mounted read-only: mount it writable, or choose another path";
  std::string service = ownService();
  return "the service may not write " + absolutePath(dir) + ": add it to ReadWritePaths= with `systemctl edit " +
         (service.empty() ? "<the unit>" : service) + "`, then restart";
}

}  // namespace

std::string directoryFix(const std::string& dir) {
  const std::string shown = dir == "." ? "the current directory" : dir;
  DirectoryState state = DirectoryState::usable;
  try {
    state = directoryState(dir);
  } catch (const Failure&) {
    // No fix to offer: the cause that was met is said as it is.
  }
  switch (state) {
    case DirectoryState::usable: return "";
    case DirectoryState::missing: return "create the directory " + shown;
    case DirectoryState::notDirectory: return shown + " is not a directory: move it away, or choose another path";
    case DirectoryState::notWritable: return "let the user that runs briskole create files in " + shown;
    case DirectoryState::readOnly: return readOnlyFix(dir, shown);
  }
  return "";
}

std::string failedFile(const Failure& failure) {
  const std::string& file = failure.file();
  // The last arrow counts, so a chain "a -> b -> c" gives "c"; the 4 skips the arrow and its two
  // spaces.
  std::size_t arrow = file.rfind(" -> ");
  return arrow == std::string::npos ? file : file.substr(arrow + 4);
}

}  // namespace briskole
