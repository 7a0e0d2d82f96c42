/*
 * Sorts the attributes Windows reports for a name into a DirectoryState; an error that matches no
 * state goes to failWin32.
 */
#include "base/directory_state.h"

#include "base/failure.h"
#include "base/files.h"
#include "base/files_win32.h"

namespace briskole {

DirectoryState directoryState(const std::string& dir) {
  std::wstring wide;
  try {
    wide = widePath(dir, "look at");
  } catch (const Failure&) {
    // A name that widePath refuses with a Failure is answered as not there, so the caller gets a
    // state instead of an exception.
    return DirectoryState::missing;
  }
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return DirectoryState::missing;
    if (error == ERROR_ACCESS_DENIED) return DirectoryState::notWritable;
    failWin32(dir, "look at", error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return DirectoryState::notDirectory;
  return DirectoryState::usable;
}

}  // namespace briskole
