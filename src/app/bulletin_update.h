#pragma once
// What a run of any mode does once the board's lock is held and its
// settings are read, in two halves. The plan reads every input, finds and
// judges every file it will write and makes their bytes in memory: it
// writes, creates and changes nothing. The commit creates a missing
// last-callers file, writes and moves the files as one set (the history
// last), posts the new callers to the InterBBS area and clears what an
// earlier run left. Run mode and watch mode do both; CHECK makes the plan
// alone.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/error_trap.h"
#include "app/interbbs_update.h"
#include "app/update_steps.h"
#include "base/files.h"
#include "bulletin/board_files.h"
#include "caller/caller_record.h"
#include "config/board_settings.h"

namespace briskole {

// A file an update reads, or looks for and reads once it is there, which
// no file it writes may be: how causes name it ("the template"), its path,
// and the line of BRISKOLE's own that names it (empty for the settings
// file, the lock file, the last-callers file and the history).
struct FileRead {
  const char* what;
  std::string path;
  std::string_view setting{};
};

// An update planned: everything the commit does, decided.
struct BoardPlan {
  const BoardSettings* board = nullptr;
  BoardInputs inputs;
  bool createLaston = false;     // the last-callers file is missing: the commit creates it empty
  bool writeHistory = false;     // the history changed (or is damaged, or of the first layout)
  std::string historyFound;      // the name the history was read under, empty for none
  // Of the board's files not written, and of the packet it drops, for the
  // cleanup (which takes those written from `files`).
  std::vector<std::string> names;
  std::vector<BoardFile> files;    // those written, in order, the history last
  std::vector<std::string> bytes;
  // The directories walked, kept for the commit and its cleanup.
  std::unique_ptr<DirectoryReader> directories = std::make_unique<DirectoryReader>();
  std::optional<ReplacementPlan> replacements;
  std::vector<IlcPost> posts;    // the callers to post once the history names them, oldest first
  std::vector<FileRead> reads;   // in the order they were read
};

// Plans the update of the board: reads the last caller (a missing file in
// an existing directory is judged as one the commit may create), the
// sysop's templates, the history and the InterBBS area; makes every file's
// bytes; finds each file's place, compares it with the bytes in place and,
// for each that changes, judges its directory writable; and fails when two
// files are one, or a file to write is one the run reads (a template
// not there yet included, which the next run would read). Fails with the
// stage's trap armed in `traps`: settingsCorrupt while the record and the
// templates are read and for two files that are one, outputPathBad for the
// rest. Without `recordSettled` (the BBS may be writing the record still)
// the bulletins and lists show what is there, but the history is not
// written and no caller is posted: only a whole record leaves the board.
BoardPlan planUpdate(const BoardSettings& board, TrapState& traps, UpdateSteps& steps, bool recordSettled = true);

// What one update did.
struct BulletinUpdate {
  CallerFields fields;               // the caller the bulletins show
  std::vector<std::string> written;  // the bulletins and lists replaced, in order
  // The signals held while the files were replaced could not be let
  // through again (a notice says so): nothing can stop the process by them.
  bool signalsHeld = false;
};

// Carries out `plan`, which it uses up: the files whose bytes change are
// written and moved into place as one set, then the caller is posted, then
// an earlier run's leftover temporary files are removed; a kill from
// outside waits for all of it. Fails with outputPathBad armed
// (settingsCorrupt while a missing last-callers file is created).
BulletinUpdate commitUpdate(BoardPlan& plan, TrapState& traps, UpdateSteps& steps);

// The plan and its commit. The caller holds the board's lock.
BulletinUpdate updateBulletins(const BoardSettings& board, TrapState& traps, UpdateSteps& steps,
                               bool recordSettled = true);

}  // namespace briskole
