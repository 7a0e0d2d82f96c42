// The watcher on Linux: inotify on the directory of each watched file, a
// self-pipe that the signal handlers write to, and one poll(2) that sleeps
// until either has something or a deadline passes.

#include "base/watcher.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/files.h"

namespace briskole {
namespace {

using Clock = std::chrono::steady_clock;

// The write end of the self-pipe, for the signal handlers; -1 when no
// Watcher exists.
volatile sig_atomic_t gWakeFd = -1;

void onSignal(int sig) {
  int saved = errno;
  int fd = gWakeFd;
  if (fd >= 0) {
    unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a wake-up, so a lost byte loses nothing.
    ssize_t ignored = ::write(fd, &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// Entries of a directory that can change what the file under a name holds.
constexpr std::uint32_t kEntryEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
// The directory itself going away.
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

// What the slow check compares: which file the name leads to, and what
// a write to it changes.
struct Snapshot {
  // unreachable: no such directory, or it can not be read
  enum Presence { present, missing, unreachable } presence = unreachable;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified = 0;  // nanoseconds
  long long changed = 0;

  bool operator==(const Snapshot&) const = default;
};

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

Snapshot takeSnapshot(const std::string& path) {
  std::string found;
  try {
    found = existingNameOrSelf(path);
  } catch (const Failure&) {
    return {};  // the directory is not there or can not be read
  }
  struct stat info {};
  if (::stat(found.c_str(), &info) != 0) {
    Snapshot none;
    none.presence = errno == ENOENT ? Snapshot::missing : Snapshot::unreachable;
    return none;
  }
  return {Snapshot::present, info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

struct WatchedFile {
  std::string path, dir, name;
  Snapshot seen;
  bool pending = false;
  bool refresh = false;  // an event came: take a new snapshot
  Clock::time_point due;
};

struct WatchedDir {
  std::string dir;
  int wd = -1;  // -1: not watched (missing, or no more watches to be had)
};

}  // namespace

struct Watcher::State {
  WatchTimes times;
  int inotifyFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::vector<WatchedFile> files;
  std::vector<WatchedDir> dirs;
  Clock::time_point nextSlowCheck;
  bool stop = false;
  bool reload = false;
  std::array<struct sigaction, kSignals.size()> previous{};

  WatchedDir* dirOf(const WatchedFile& file) {
    for (WatchedDir& d : dirs) {
      if (d.dir == file.dir) return &d;
    }
    return nullptr;
  }

  void addWatch(WatchedDir& d) {
    // Any refusal (missing, not a directory, no access, no watches left)
    // leaves the directory to the slow check.
    d.wd = inotify_add_watch(inotifyFd, d.dir.c_str(), kEntryEvents | kSelfEvents | IN_ONLYDIR);
  }

  // Several names of one directory share its watch descriptor.
  void forgetWatch(int wd, bool remove) {
    if (wd < 0) return;
    if (remove) inotify_rm_watch(inotifyFd, wd);
    for (WatchedDir& d : dirs) {
      if (d.wd == wd) d.wd = -1;
    }
  }

  void markPending(WatchedFile& file, Clock::time_point now) {
    file.pending = true;
    file.refresh = true;
    file.due = now + times.quiet;
  }

  void readEvents(Clock::time_point now) {
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
      ssize_t got = ::read(inotifyFd, buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        failSystem("the watched directories", "read the changes of");
      }
      if (got == 0) break;
      for (char* p = buffer; p < buffer + got;) {
        auto* event = reinterpret_cast<struct inotify_event*>(p);
        p += sizeof(struct inotify_event) + event->len;
        handleEvent(*event, now);
      }
    }
    for (WatchedFile& file : files) {
      if (file.refresh) {
        file.seen = takeSnapshot(file.path);
        file.refresh = false;
      }
    }
  }

  void handleEvent(const struct inotify_event& event, Clock::time_point now) {
    if (event.mask & IN_Q_OVERFLOW) {
      for (WatchedFile& file : files) markPending(file, now);
      return;
    }
    if (event.mask & (kSelfEvents | IN_IGNORED)) {
      // The directory was removed or moved away: whatever now stands at
      // its path is watched afresh, at once if it is there, else by the
      // slow check.
      std::vector<std::string> affected;
      for (const WatchedDir& d : dirs) {
        if (d.wd == event.wd) affected.push_back(d.dir);
      }
      if (affected.empty()) return;  // a watch given up before
      forgetWatch(event.wd, (event.mask & IN_IGNORED) == 0);
      for (WatchedDir& d : dirs) {
        if (d.wd < 0) addWatch(d);
      }
      for (WatchedFile& file : files) {
        if (std::find(affected.begin(), affected.end(), file.dir) != affected.end()) markPending(file, now);
      }
      return;
    }
    if (event.len == 0) return;
    std::string_view name(event.name);
    for (WatchedFile& file : files) {
      WatchedDir* d = dirOf(file);
      if (d != nullptr && d->wd == event.wd && sameIgnoringCase(name, file.name)) markPending(file, now);
    }
  }

  void slowCheck(Clock::time_point now) {
    for (WatchedDir& d : dirs) {
      if (d.wd < 0) addWatch(d);
    }
    for (WatchedFile& file : files) {
      Snapshot current = takeSnapshot(file.path);
      if (current != file.seen) {
        file.seen = current;
        file.pending = true;
        file.due = now + times.quiet;
      }
    }
    nextSlowCheck = now + times.slowCheck;
  }

  void drainSignals() {
    unsigned char buffer[64];
    for (;;) {
      ssize_t got = ::read(wakeRead, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] == SIGHUP) {
          reload = true;
        } else {
          stop = true;
        }
      }
    }
  }
};

Watcher::Watcher(WatchTimes times) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.times = times;
  s.inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (s.inotifyFd < 0) failSystem("", "watch for changes");
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    int saved = errno;
    ::close(s.inotifyFd);
    errno = saved;
    failSystem("", "watch for signals");
  }
  s.wakeRead = pipeFds[0];
  s.wakeWrite = pipeFds[1];
  gWakeFd = s.wakeWrite;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes of an update carry on; only the wait
    // itself is cut short.
    action.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &action, &s.previous[i]);
  }
  s.nextSlowCheck = Clock::now() + s.times.slowCheck;
}

Watcher::~Watcher() {
  State& s = *state_;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &s.previous[i], nullptr);
  gWakeFd = -1;
  ::close(s.wakeRead);
  ::close(s.wakeWrite);
  ::close(s.inotifyFd);
}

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
  std::vector<WatchedDir> dirs;
  for (const WatchedFile& file : files) {
    if (std::none_of(dirs.begin(), dirs.end(), [&](const WatchedDir& d) { return d.dir == file.dir; })) {
      auto old = std::find_if(s.dirs.begin(), s.dirs.end(), [&](const WatchedDir& d) { return d.dir == file.dir; });
      dirs.push_back(old != s.dirs.end() ? *old : WatchedDir{file.dir, -1});
    }
  }
  for (const WatchedDir& old : s.dirs) {
    bool stillUsed = std::any_of(dirs.begin(), dirs.end(), [&](const WatchedDir& d) { return d.wd == old.wd; });
    if (old.wd >= 0 && !stillUsed) inotify_rm_watch(s.inotifyFd, old.wd);
  }
  s.files = std::move(files);
  s.dirs = std::move(dirs);
  for (WatchedDir& d : s.dirs) {
    if (d.wd < 0) s.addWatch(d);
  }
}

WatchWake Watcher::wait(std::chrono::milliseconds limit) {
  State& s = *state_;
  const bool forever = limit == std::chrono::milliseconds::max();
  const Clock::time_point end = forever ? Clock::time_point::max() : Clock::now() + limit;
  WatchWake wake;
  for (;;) {
    s.drainSignals();
    if (s.stop || s.reload) {
      wake.stop = std::exchange(s.stop, false);
      wake.reload = std::exchange(s.reload, false);
      return wake;
    }
    Clock::time_point now = Clock::now();
    for (WatchedFile& file : s.files) {
      if (!file.pending || file.due > now) continue;
      // A change that no event told of (a network mount) is quiet only
      // when the file still looks as it did when the change was seen.
      Snapshot current = takeSnapshot(file.path);
      if (current != file.seen) {
        file.seen = current;
        file.due = now + s.times.quiet;
        continue;
      }
      file.pending = false;
      wake.changed.push_back({file.path, current.presence == Snapshot::missing});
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
    }
    auto timeout = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    struct pollfd fds[2] = {{s.inotifyFd, POLLIN, 0}, {s.wakeRead, POLLIN, 0}};
    int ready = ::poll(fds, 2, static_cast<int>(std::clamp<long long>(timeout, 0, 60000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      failSystem("", "wait for changes");
    }
    if (ready > 0 && (fds[0].revents & POLLIN)) s.readEvents(Clock::now());
  }
}

}  // namespace briskole
