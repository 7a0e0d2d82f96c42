// The watcher's rules, the same on every system: which files are watched
// and in which directories, the quiet period, the look again before a
// change is reported, the slow check and the deadlines of a wait. What the
// system does for it is behind SystemWatch (watcher_system.h).

#include "base/watcher.h"

#include <algorithm>
#include <utility>

#include "base/ascii.h"
#include "base/files.h"
#include "base/watcher_system.h"

namespace briskole {
namespace {

using Clock = std::chrono::steady_clock;

struct WatchedFile {
  std::string path, dir, name;
  FileSnapshot seen;
  bool pending = false;
  bool refresh = false;  // a change came: take a new snapshot
  Clock::time_point since;  // the first change not yet reported
  Clock::time_point due;
  Clock::time_point last;   // the last change
  bool closed = false;      // its writer closed the file after the last change
  bool owed = false;        // reported before the change was whole: it is reported again once it is
};

// Whether a change of `name` in the file's directory may change what the
// file's name leads to. Names alike but for case matter while the file's
// own name is not the one in use, and then only the one in use and those
// the case rule would take before it; another user's file of such a name
// beside the file in use changes nothing.
bool concerns(const WatchedFile& file, const std::string& name) {
  if (name == file.name) return true;
  if (!sameIgnoringCase(name, file.name)) return false;
  const FileSnapshot& seen = file.seen;
  if (seen.presence != FileSnapshot::present || seen.name.empty()) return true;
  return seen.name != file.name && name <= seen.name;
}

}  // namespace

struct Watcher::State {
  WatchTimes times;
  SystemWatch system;
  std::vector<WatchedFile> files;
  Clock::time_point nextSlowCheck;

  // The file changed at `now`: it is reported once quiet, or once it has
  // kept changing for the longest time.
  void postpone(WatchedFile& file, Clock::time_point now) {
    if (!file.pending) file.since = now;
    file.pending = true;
    file.due = std::min(now + times.quiet, file.since + times.longest);
    file.last = now;
    file.closed = false;
  }

  // The moment the last change of `file` is whole, if nothing else comes.
  Clock::time_point wholeAt(const WatchedFile& file) const { return file.closed ? file.last : file.last + times.whole; }

  void markPending(WatchedFile& file, Clock::time_point now) {
    postpone(file, now);
    file.refresh = true;
  }

  void takeChanges(const std::vector<DirChange>& changes, Clock::time_point now) {
    for (const DirChange& change : changes) {
      for (WatchedFile& file : files) {
        if (file.dir == change.dir && (change.everyName || concerns(file, change.name))) {
          markPending(file, now);
          // A writer that is done is not waited for; a change after it
          // in the same batch waits again.
          if (change.closed) {
            file.due = now;
            file.closed = true;
          }
        }
      }
    }
    // Once for all the changes that came together.
    for (WatchedFile& file : files) {
      if (file.refresh) {
        file.seen = takeSnapshot(file.path);
        file.refresh = false;
      }
    }
  }

  void slowCheck(Clock::time_point now) {
    system.retry();
    for (WatchedFile& file : files) {
      FileSnapshot current = takeSnapshot(file.path);
      if (current != file.seen) {
        file.seen = current;
        postpone(file, now);
      }
    }
    nextSlowCheck = now + times.slowCheck;
  }
};

Watcher::Watcher(WatchTimes times) : state_(std::make_unique<State>()) {
  state_->times = times;
  state_->nextSlowCheck = Clock::now() + times.slowCheck;
}

Watcher::~Watcher() = default;

void Watcher::watch(const std::vector<std::string>& paths) {
  State& s = *state_;
  std::vector<WatchedFile> files;
  for (const std::string& path : paths) {
    auto kept = std::find_if(s.files.begin(), s.files.end(), [&](const WatchedFile& f) { return f.path == path; });
    if (kept != s.files.end()) {
      files.push_back(*kept);
      continue;
    }
    WatchedFile file;
    file.path = path;
    splitPath(path, file.dir, file.name);
    file.seen = takeSnapshot(path);
    files.push_back(std::move(file));
  }
  std::vector<std::string> dirs;
  for (const WatchedFile& file : files) {
    if (std::find(dirs.begin(), dirs.end(), file.dir) == dirs.end()) dirs.push_back(file.dir);
  }
  s.system.watchDirs(dirs);
  std::vector<std::pair<std::string, std::string>> names;
  for (const WatchedFile& file : files) names.emplace_back(file.dir, file.name);
  s.system.watchFiles(names);
  s.files = std::move(files);
}

WatchWake Watcher::wait(std::chrono::milliseconds limit) {
  State& s = *state_;
  const bool forever = limit == std::chrono::milliseconds::max();
  const Clock::time_point end = forever ? Clock::time_point::max() : Clock::now() + limit;
  WatchWake wake;
  std::vector<DirChange> changes;
  for (;;) {
    WatchRequests requests = s.system.takeRequests();
    if (requests.stop || requests.reload) {
      wake.stop = requests.stop;
      wake.reload = requests.reload;
      return wake;
    }
    Clock::time_point now = Clock::now();
    for (WatchedFile& file : s.files) {
      const bool owedNow = !file.pending && file.owed && s.wholeAt(file) <= now;
      if (!owedNow && (!file.pending || file.due > now)) continue;
      // A change that no event told of (a network mount) is quiet only
      // when the file still looks as it did when the change was seen.
      FileSnapshot current = takeSnapshot(file.path);
      const bool still = current == file.seen;
      if (!still && (owedNow || now < file.since + s.times.longest)) {
        file.seen = current;
        s.postpone(file, now);
        continue;
      }
      file.seen = current;
      file.pending = false;
      file.owed = !still || s.wholeAt(file) > now;
      wake.changed.push_back({file.path, current.presence == FileSnapshot::missing});
    }
    if (!wake.changed.empty()) return wake;
    if (now >= s.nextSlowCheck) {
      s.slowCheck(now);
      continue;
    }
    if (now >= end) {
      wake.timedOut = true;
      return wake;
    }
    Clock::time_point next = std::min(s.nextSlowCheck, end);
    for (const WatchedFile& file : s.files) {
      if (file.pending) next = std::min(next, file.due);
      if (!file.pending && file.owed) next = std::min(next, s.wholeAt(file));
    }
    auto timeout = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    changes.clear();
    s.system.wait(std::clamp(timeout, std::chrono::milliseconds(0), std::chrono::milliseconds(60000)), changes);
    if (!changes.empty()) s.takeChanges(changes, Clock::now());
  }
}

bool Watcher::settled(const std::string& path) const {
  const State& s = *state_;
  auto file = std::find_if(s.files.begin(), s.files.end(), [&](const WatchedFile& f) { return f.path == path; });
  return file == s.files.end() || (!file->pending && !file->owed);
}

}  // namespace briskole
