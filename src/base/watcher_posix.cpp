// The watcher's system part on Linux: inotify on the directory of each
// watched file, a self-pipe that the signal handlers write to, and one
// poll(2) that sleeps until either has something or the timeout passes.

#include "base/watcher_system.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/files.h"

namespace briskole {
namespace {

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

std::uint64_t nanoseconds(const timespec& t) {
  return static_cast<std::uint64_t>(static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
}

struct WatchedDir {
  std::string dir;
  int wd = -1;  // -1: not watched (missing, or no more watches to be had)
};

}  // namespace

FileSnapshot takeSnapshot(const std::string& path) {
  std::string found;
  try {
    found = existingNameOrSelf(path);
  } catch (const Failure&) {
    return {};  // the directory is not there or can not be read
  }
  struct stat info {};
  if (::stat(found.c_str(), &info) != 0) {
    FileSnapshot none;
    none.presence = errno == ENOENT ? FileSnapshot::missing : FileSnapshot::unreachable;
    return none;
  }
  std::string dir, name;
  splitPath(found, dir, name);
  return {FileSnapshot::present,       static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_size),
          nanoseconds(info.st_mtim),   nanoseconds(info.st_ctim),
          name};
}

struct SystemWatch::State {
  int inotifyFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::vector<WatchedDir> dirs;
  std::array<struct sigaction, kSignals.size()> previous{};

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

  void readEvents(std::vector<DirChange>& changes) {
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
      ssize_t got = ::read(inotifyFd, buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) break;
        failSystem("the watched directories", "read the changes of", errno);
      }
      if (got == 0) break;
      for (char* p = buffer; p < buffer + got;) {
        auto* event = reinterpret_cast<struct inotify_event*>(p);
        p += sizeof(struct inotify_event) + event->len;
        handleEvent(*event, changes);
      }
    }
  }

  void handleEvent(const struct inotify_event& event, std::vector<DirChange>& changes) {
    if (event.mask & IN_Q_OVERFLOW) {
      for (const WatchedDir& d : dirs) changes.push_back({d.dir, {}, true});
      return;
    }
    if (event.mask & (kSelfEvents | IN_IGNORED)) {
      // The directory was removed or moved away: whatever now stands at
      // its path is watched afresh, at once if it is there, else by the
      // slow check.
      std::size_t first = changes.size();
      for (const WatchedDir& d : dirs) {
        if (d.wd == event.wd) changes.push_back({d.dir, {}, true});
      }
      if (changes.size() == first) return;  // a watch given up before
      forgetWatch(event.wd, (event.mask & IN_IGNORED) == 0);
      for (WatchedDir& d : dirs) {
        if (d.wd < 0) addWatch(d);
      }
      return;
    }
    if (event.len == 0) return;
    // A file renamed into place was written under another name: its writer
    // is done with it as with one it closed.
    bool closed = (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
    for (const WatchedDir& d : dirs) {
      if (d.wd == event.wd) changes.push_back({d.dir, event.name, false, closed});
    }
  }
};

SystemWatch::SystemWatch() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (s.inotifyFd < 0) failSystem("", "watch for changes", errno);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    int saved = errno;
    ::close(s.inotifyFd);
    failSystem("", "watch for signals", saved);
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
}

SystemWatch::~SystemWatch() {
  State& s = *state_;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &s.previous[i], nullptr);
  gWakeFd = -1;
  ::close(s.wakeRead);
  ::close(s.wakeWrite);
  ::close(s.inotifyFd);
}

void SystemWatch::watchDirs(const std::vector<std::string>& wanted) {
  State& s = *state_;
  std::vector<WatchedDir> dirs;
  for (const std::string& dir : wanted) {
    auto old = std::find_if(s.dirs.begin(), s.dirs.end(), [&](const WatchedDir& d) { return d.dir == dir; });
    dirs.push_back(old != s.dirs.end() ? *old : WatchedDir{dir, -1});
  }
  for (const WatchedDir& old : s.dirs) {
    bool stillUsed = std::any_of(dirs.begin(), dirs.end(), [&](const WatchedDir& d) { return d.wd == old.wd; });
    if (old.wd >= 0 && !stillUsed) inotify_rm_watch(s.inotifyFd, old.wd);
  }
  s.dirs = std::move(dirs);
  retry();
}

// inotify tells of the close itself.
void SystemWatch::watchFiles(const std::vector<std::pair<std::string, std::string>>&) {}

void SystemWatch::retry() {
  for (WatchedDir& d : state_->dirs) {
    if (d.wd < 0) state_->addWatch(d);
  }
}

WatchRequests SystemWatch::takeRequests() {
  WatchRequests requests;
  unsigned char buffer[64];
  for (;;) {
    ssize_t got = ::read(state_->wakeRead, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return requests;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == SIGHUP) {
        requests.reload = true;
      } else {
        requests.stop = true;
      }
    }
  }
}

void SystemWatch::wait(std::chrono::milliseconds timeout, std::vector<DirChange>& changes) {
  State& s = *state_;
  struct pollfd fds[2] = {{s.inotifyFd, POLLIN, 0}, {s.wakeRead, POLLIN, 0}};
  int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
  if (ready < 0) {
    if (errno == EINTR) return;
    failSystem("", "wait for changes", errno);
  }
  if (ready > 0 && (fds[0].revents & POLLIN)) s.readEvents(changes);
}

}  // namespace briskole
