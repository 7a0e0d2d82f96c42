#include "app/watch_mode.h"

#include <algorithm>
#include <new>

#include "app/bulletin_update.h"
#include "app/output_fixes.h"
#include "app/error_trap.h"
#include "app/update_retry.h"
#include "app/watch_log.h"
#include "config/date_format.h"
#include "config/settings.h"
#include "base/platform.h"
#include "base/cp437.h"
#include "base/journal_stream.h"

namespace briskole {
namespace {

// Each line goes out the moment it happens: a service's log is read while
// the program runs. The journal stamps each line itself and reads its
// priority from the line's start.
class WatchLog {
 public:
  explicit WatchLog(TerminalIo& io) : io_(io), journal_(outputGoesToJournal()) {}
  // The time a line starts with; none for the journal.
  std::string time() const { return journal_ ? "" : logTimeNow(); }
  void line(const std::string& text) { io_.writeOut(stamped(6, text)); }
  void failure(ErrorTrap trap, const std::string& cause) { io_.writeErr(stamped(3, failureLine(time(), trap, cause))); }
  void notice(const std::string& text) { io_.writeErr(stamped(5, time() + " briskole: " + toUtf8(text))); }

 private:
  // `text` starts with time() and a blank.
  std::string stamped(int priority, const std::string& text) const {
    std::string line = journal_ ? "<" + std::to_string(priority) + ">" + text.substr(1) : text;
    return line + std::string(kLineEnd);
  }

  TerminalIo& io_;
  bool journal_;
};

// Runs `step`. A failure gives false, with the trap armed at that moment
// and its cause.
template <typename Step>
bool attempt(const TrapState& traps, Step step, ErrorTrap& trap, std::string& cause) {
  try {
    step();
    return true;
  } catch (const Failure& failure) {
    cause = failure.cause();
  } catch (const std::bad_alloc&) {
    cause = "out of memory";
  } catch (const std::exception& error) {
    cause = error.what();
  }
  trap = traps.armed();
  return false;
}

// Runs `step`. A failure is logged with the message of the trap armed at
// that moment, and gives false; the watch goes on.
template <typename Step>
bool logged(WatchLog& log, const TrapState& traps, Step step) {
  ErrorTrap trap{};
  std::string cause;
  if (attempt(traps, step, trap, cause)) return true;
  log.failure(trap, cause);
  return false;
}

BoardSettings loadSettings(TrapState& traps) {
  traps.armTrap(ErrorTrap::settingsMissing);
  FileHandle file = openSettingsFile();
  traps.armTrap(ErrorTrap::settingsCorrupt);
  return readBoardSettings(file);
}

std::vector<std::string> watchedFiles(const BoardSettings& board) {
  std::vector<std::string> files = {board.settings.lastonPath, kSettingsFileName};
  // Messages from the network arrive in the area's header file.
  if (showsIlcArea(board.own.ilc)) files.push_back(existingNameOrSelf(board.own.ilc.area + ".jhr"));
  return files;
}

// The files watched follow the settings.
void adopt(BoardSettings& current, const BoardSettings& fresh, Watcher& watcher, WatchLog& log) {
  bool moved = watchedFiles(fresh) != watchedFiles(current);
  current = fresh;
  if (moved) {
    watcher.watch(watchedFiles(current));
    log.line(watchingLine(log.time(), watchedFiles(current)));
  }
}

// One run-mode run without the screen: the same lock, the same bulletins,
// from the settings read when briskole.cfg last changed. One that fails
// is owed to `retry`; its failure is logged once, and so is the recovery.
// False when the watch can not go on: the signals that stop it stay held.
bool update(const BoardSettings& current, WatchLog& log, UpdateRetry& retry) {
  TrapState traps;
  // The lock under the trap that reads briskole.cfg, as in run mode.
  traps.armTrap(ErrorTrap::settingsCorrupt);
  ErrorTrap trap{};
  std::string cause;
  auto failed = [&] {
    if (retry.failed(std::to_string(static_cast<int>(trap)) + " " + cause, UpdateRetry::Clock::now())) {
      log.failure(trap, cause);
    }
    return true;  // the watch goes on, and tries again
  };
  FileHandle lock;
  if (!attempt(traps, [&] { lock = withOutputFix(lockBoard); }, trap, cause)) return failed();
  std::vector<std::string> notices;
  UpdateSteps quiet(notices);
  BulletinUpdate done;
  bool ok = attempt(
      traps,
      [&] {
        // The dates of a watch that runs for months follow a new zone.
        takeLocalZone();
        done = updateBulletins(current, traps, quiet);
        traps.armTrap(ErrorTrap::settingsCorrupt);
        lock.close();  // the next run's turn, before the log is written
      },
      trap, cause);
  for (const std::string& notice : notices) log.notice(notice);
  if (!ok) return failed();
  if (std::string recovered = retry.succeeded(); !recovered.empty()) log.line(log.time() + " " + recovered);
  if (!done.written.empty()) log.line(updateLine(log.time(), done.fields, done.written));
  return !done.signalsHeld;
}

int watch(TerminalIo& io, const WatchTimes& times) {
  WatchLog log(io);
  // Set up before anything else, so that a SIGTERM from now on waits for
  // the update under way.
  Watcher watcher(times);
  TrapState traps;
  BoardSettings settings;
  if (!logged(log, traps, [&] { settings = loadSettings(traps); })) return trapExitStatus(traps.armed());
  watcher.watch(watchedFiles(settings));
  log.line(startLine(log.time(), watchedFiles(settings)));
  UpdateRetry retry(times.slowCheck);
  if (!update(settings, log, retry)) return kExitHandlerFailed;

  for (;;) {
    WatchWake wake = watcher.wait(retry.untilNextTry(UpdateRetry::Clock::now()));
    if (wake.stop) {
      log.line(stopLine(log.time()));
      return kExitOk;
    }
    if (wake.reload) log.line(reloadLine(log.time()));
    bool run = wake.reload || (wake.timedOut && retry.owed());
    auto changed = [&](const std::string& path) {
      return std::find_if(wake.changed.begin(), wake.changed.end(),
                          [&](const WatchChange& change) { return change.path == path; });
    };
    if (auto record = changed(settings.settings.lastonPath); record != wake.changed.end()) {
      // A BBS that deletes its file before writing it anew has no caller
      // to show until it is back; run mode would create it empty.
      run = run || !record->missing;
    }
    if (std::vector<std::string> files = watchedFiles(settings); files.size() > 2 && changed(files[2]) != wake.changed.end()) {
      run = true;
    }
    if (wake.reload || changed(kSettingsFileName) != wake.changed.end()) {
      BoardSettings fresh;
      // Unreadable settings are logged; the last good ones stay in use.
      if (logged(log, traps, [&] { fresh = loadSettings(traps); }) && !(fresh == settings)) {
        adopt(settings, fresh, watcher, log);
        run = true;
      }
    }
    if (run && !update(settings, log, retry)) return kExitHandlerFailed;
  }
}

}  // namespace

int runWatchMode(TerminalIo& io, const WatchTimes& times) {
  try {
    return watch(io, times);
  } catch (const std::exception& error) {
    // The watch itself or the log failed: nothing is left to tell but this.
    try {
      std::string start = outputGoesToJournal() ? "<3>" : logTimeNow() + " ";
      io.writeErr(start + "briskole: " + toUtf8(error.what()) + std::string(kLineEnd));
    } catch (const std::exception&) {
    }
    return kExitHandlerFailed;
  }
}

}  // namespace briskole
