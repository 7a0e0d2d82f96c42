#pragma once
// What the watcher asks of the system it runs on: a look at one file, the
// watches of directories and the requests to stop or reload. The watcher's
// rules (watcher.cpp) are the same everywhere; watcher_posix.cpp and
// watcher_win32.cpp give this. Nothing else includes it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace briskole {

// What the slow check compares: which file a name leads to, and what a
// write to it changes. Only ever compared, so each system fills in its own
// numbers.
struct FileSnapshot {
  // unreachable: no such directory, or it can not be read
  enum Presence { present, missing, unreachable } presence = unreachable;
  std::uint64_t device = 0;  // the device, or the volume's serial number
  std::uint64_t file = 0;    // the inode, or the file index
  std::uint64_t size = 0;
  std::uint64_t written = 0;  // the time of the last write
  std::uint64_t changed = 0;  // the time of the last change of the entry, or of its creation
  // The name in the directory the file was found under, where names that
  // differ only in case are different files; empty where they are not.
  std::string name;

  bool operator==(const FileSnapshot&) const = default;
};

// How the file `path` stands now; never fails.
FileSnapshot takeSnapshot(const std::string& path);

// A name in a watched directory that may now lead to other bytes.
struct DirChange {
  std::string dir;
  std::string name;
  // Any name of the directory: more changes came than could be told, or
  // the directory itself went away.
  bool everyName = false;
  // The writer is done: it closed the file it wrote or renamed it into
  // place (Linux), or the file can be opened without a sharing conflict
  // (Windows). The change needs no quiet period, and is whole.
  bool closed = false;
};

struct WatchRequests {
  bool stop = false;
  bool reload = false;
};

// The system's part of one Watcher. While it lives, the signals or console
// events that end the program only end its waits. Fails (Failure) when it
// can not be set up.
class SystemWatch {
 public:
  SystemWatch();
  ~SystemWatch();
  SystemWatch(const SystemWatch&) = delete;
  SystemWatch& operator=(const SystemWatch&) = delete;

  // Watches exactly `dirs` (no two alike) from now on; a directory kept
  // from before keeps its watch. One that can not be watched now is left
  // to retry().
  void watchDirs(const std::vector<std::string>& dirs);
  // The files whose writers matter, each as its directory and name: a
  // system that can not tell of a close looks at these only.
  void watchFiles(const std::vector<std::pair<std::string, std::string>>& files);
  // Tries again to watch each directory that is not watched.
  void retry();
  // The requests that came since the last call, taken.
  WatchRequests takeRequests();
  // Sleeps until a request comes, a watched directory tells of changes or
  // `timeout` (at most a minute) has passed; appends what the directories
  // told.
  void wait(std::chrono::milliseconds timeout, std::vector<DirChange>& changes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace briskole
