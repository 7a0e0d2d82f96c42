#pragma once
// What a run of any mode does once briskole.cfg is open and locked: read
// the settings and the last caller, and bring the bulletins, the history
// of callers and the lists of the last callers up to date. Run mode shows
// its steps on the screen; watch mode logs what it wrote.

#include <string>
#include <vector>

#include "app/error_trap.h"
#include "base/files.h"
#include "caller/caller_fields.h"
#include "config/board_settings.h"

namespace briskole {

// The steps of an update that a screen shows, each before it is done.
class UpdateSteps {
 public:
  enum class Bulletin { rip, ans, asc, lists, interbbs };
  virtual ~UpdateSteps() = default;
  virtual void readingRecord(const std::string& lastonPath) { (void)lastonPath; }
  virtual void writing(Bulletin bulletin) { (void)bulletin; }
};

// What one update did.
struct BulletinUpdate {
  CallerFields fields;               // the caller the bulletins show
  std::vector<std::string> written;  // the bulletins and lists replaced, in order
  // The signals held while the files were replaced could not be let
  // through again (a notice says so): nothing can stop the process by them.
  bool signalsHeld = false;
};

// Reads the last caller at the board's last-callers path and writes the
// three bulletins and, when the board asks for them, the history and the
// lists; a file whose bytes would not change is left as it is. Fails with
// the stage's trap armed in `traps`: settingsCorrupt while the record is
// read, outputPathBad from the first bulletin on. Lines for standard error
// (a created last-callers file, a damaged history) are added to `notices`
// as they happen, a failure after them too. The caller holds the settings
// file's lock.
BulletinUpdate updateBulletins(const BoardSettings& board, TrapState& traps, UpdateSteps& steps,
                               std::vector<std::string>& notices);

}  // namespace briskole
