#pragma once
// One bringing-up-to-date of the three bulletins from the last caller, with
// no screen: what watch mode does after each change.

#include <string>
#include <vector>

#include "app/error_trap.h"
#include "caller/caller_fields.h"
#include "config/settings.h"

namespace briskole {

struct BulletinUpdate {
  CallerFields fields;               // the caller the bulletins now show
  std::vector<std::string> written;  // the bulletins' paths, in the order written
};

// Reads the last caller at `settings.lastonPath` and writes the three
// bulletins. Fails (Failure) with the stage's trap armed in `traps`:
// settingsCorrupt while the record is read, outputPathBad while a bulletin
// is written.
BulletinUpdate updateBulletins(const Settings& settings, TrapState& traps);

}  // namespace briskole
