#pragma once
// What mends a file that could not be written where CONFIG would not: the
// directory it goes in, as it is now.

#include <string>

#include "base/files.h"
#include "base/failure.h"

namespace briskole {

// The fix for a directory that is missing, not a directory or not
// writable for this process (under a systemd unit whose sandbox keeps it
// read-only, the unit's ReadWritePaths=); empty when the directory is
// usable (then the cause, such as a full disk, says it all).
std::string directoryFix(const std::string& dir);

// The file a failure names, without the links that led to it
// ("text/x.ans -> /srv/x.ans" names "/srv/x.ans").
std::string failedFile(const Failure& failure);

// Runs `step`, which writes files; a failure in it gets the fix for the
// directory of the file it names.
template <typename Step>
auto withOutputFix(Step step) {
  try {
    return step();
  } catch (const Failure& failure) {
    std::string fix = directoryFix(directoryOf(failedFile(failure)));
    if (fix.empty()) throw;
    throw failure.withFix(fix);
  }
}

}  // namespace briskole
