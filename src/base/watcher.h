#pragma once
// Waits for changes of a few files and for the signals that stop or reload
// a long-running program, sleeping in the kernel in between. Its rules are
// in watcher.cpp, what each system does for it in watcher_posix.cpp and
// watcher_win32.cpp.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace briskole {

struct WatchTimes {
  // A change is reported once the file has had no further change for this
  // long: a DOS program writes a record in several writes and may keep the
  // file open. A writer that closes the file is not waited for.
  std::chrono::milliseconds quiet{250};
  // Every file is looked at this often, for file systems that send no
  // change events (network mounts) and for directories that are missing.
  std::chrono::milliseconds slowCheck{5000};
  // A file that never stays quiet is still reported this long after the
  // first of its changes, so that a writer that never pauses can not hold
  // the bulletins back.
  std::chrono::milliseconds longest{1000};
  // A BBS may write a record in pieces with pauses longer than the quiet
  // period between them. A change is whole once its writer has closed the
  // file, or once the file has had no change for this long; until then
  // settled() says so, and the file is reported once more when it is.
  std::chrono::milliseconds whole{3000};
};

// A watched file that changed, as given to watch().
struct WatchChange {
  std::string path;
  // Its directory is there but holds no file of that name (deleted, or
  // renamed away) when the change is reported.
  bool missing = false;

  bool operator==(const WatchChange&) const = default;
};

// What ended a wait.
struct WatchWake {
  bool stop = false;                 // SIGTERM or SIGINT arrived
  bool reload = false;               // SIGHUP arrived
  std::vector<WatchChange> changed;
  bool timedOut = false;             // the wait's limit passed first
};

// Only one Watcher exists at a time: while it does, SIGTERM, SIGINT and
// SIGHUP no longer end the process but end its waits; its destructor puts
// the previous handlers back. Fails (Failure) when it can not be set up.
class Watcher {
 public:
  explicit Watcher(WatchTimes times = {});
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Watches exactly `paths` from now on. Each is a directory and a name;
  // the name also matches one that differs only in the case of a-z, as
  // files are looked up, but only while such a name is the one in use or
  // could become it: beside the file itself, other names of that kind
  // change nothing. A directory that is missing is watched once it
  // appears. Paths kept from the previous set keep their state.
  void watch(const std::vector<std::string>& paths);

  // Sleeps until a signal arrives, a watched file has changed and been
  // quiet since, or `limit` has passed. A signal that arrived while the
  // caller was busy ends the next wait at once. Changes that are not yet
  // quiet stay pending for the next wait.
  WatchWake wait(std::chrono::milliseconds limit = std::chrono::milliseconds::max());

  // Whether the last change of the watched file `path` is whole: no change
  // is pending, and its writer has closed the file since or it has had no
  // change for WatchTimes::whole. A file reported before its change was
  // whole is reported again once it is (or changes again). True for a path
  // that is not watched.
  bool settled(const std::string& path) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace briskole
