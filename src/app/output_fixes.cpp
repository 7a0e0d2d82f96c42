/*
 * Finds what to tell the user when a file can't be written. The file is taken from the failure,
 * and its directory's present state picks the advice, where an empty string means there is none.
 */
#include "app/output_fixes.h"

namespace briskole {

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
