#pragma once
// What mends a file that could not be written where CONFIG would not: the
// directory it goes in, as it is now.

#include <string>

#include "base/failure.h"

namespace briskole {

// The fix for a directory that is missing, not a directory or not
// writable for this process; empty when the directory is usable (then the
// cause, such as a full disk, says it all).
std::string directoryFix(const std::string& dir);

// Runs `step`, which writes the file `path`; a failure in it gets the fix
// for the directory of `path`.
template <typename Step>
auto withDirectoryFix(const std::string& path, Step step);

}  // namespace briskole

#include "base/directory_state.h"

namespace briskole {

template <typename Step>
auto withDirectoryFix(const std::string& path, Step step) {
  try {
    return step();
  } catch (const Failure& failure) {
    std::string fix = directoryFix(directoryOf(path));
    if (fix.empty()) throw;
    throw failure.withFix(fix);
  }
}

}  // namespace briskole
