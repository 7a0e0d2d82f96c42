#pragma once
// What a directory is to this process, found by looking only: nothing is
// created, opened for writing or changed. The POSIX part lives in
// directory_state_posix.cpp, the Windows one in directory_state_win32.cpp.

#include <string>

#include "base/files.h"

namespace briskole {

enum class DirectoryState {
  usable,        // there, and this process may create files in it
  missing,       // not there (or a directory on its path is not)
  notDirectory,  // something else has its name
  notWritable,   // there, but this process may not create files in it
  readOnly,      // there, on a file system this process sees read-only
};

// The state of `dir` ("." for the current directory). On Windows a
// directory that is there counts as usable: its permissions are known only
// once a file is created. Fails when the system can not tell (an I/O
// error, say).
DirectoryState directoryState(const std::string& dir);

// The directory part of `path`, as splitPath gives it.
inline std::string directoryOf(const std::string& path) {
  std::string dir, name;
  splitPath(path, dir, name);
  return dir;
}

}  // namespace briskole
