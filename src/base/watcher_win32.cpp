// The watcher on Windows: ReadDirectoryChangesW on the directory of each
// watched file, an event that the console's control handler sets, and one
// WaitForMultipleObjects that sleeps until either has something or a
// deadline passes. Windows has no hang-up signal: nothing asks for a reload,
// and a change of a watched file is seen as on every system.

#include "base/watcher.h"

#include <algorithm>
#include <utility>

#include <windows.h>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/files.h"
#include "base/files_win32.h"

namespace briskole {
namespace {

using Clock = std::chrono::steady_clock;

// Set by the control handler, which runs on a thread of its own; null
// when no Watcher exists.
HANDLE gStopEvent = nullptr;
// Set once the Watcher is gone, so that a close of the console waits for
// the update under way.
HANDLE gDoneEvent = nullptr;

BOOL WINAPI onControl(DWORD event) {
  HANDLE stop = gStopEvent;
  if (stop == nullptr) return FALSE;
  SetEvent(stop);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Close, logoff, shutdown: the system ends the process once this returns.
  WaitForSingleObject(gDoneEvent, INFINITE);
  return FALSE;
}

constexpr DWORD kChangeFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

// What the slow check compares: which file the name leads to, and what a
// write to it changes.
struct Snapshot {
  // unreachable: no such directory, or it can not be read
  enum Presence { present, missing, unreachable } presence = unreachable;
  DWORD volume = 0;
  unsigned long long index = 0;
  unsigned long long size = 0;
  unsigned long long written = 0;
  unsigned long long created = 0;

  bool operator==(const Snapshot&) const = default;
};

unsigned long long ticks(const FILETIME& t) {
  return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

Snapshot takeSnapshot(const std::string& path) {
  std::wstring wide;
  try {
    wide = widePath(path, "look at");
  } catch (const Failure&) {
    return {};
  }
  // No access asked for: a file that a node has open is looked at too.
  HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Snapshot none;
    none.presence = GetLastError() == ERROR_FILE_NOT_FOUND ? Snapshot::missing : Snapshot::unreachable;
    return none;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!ok) return {};
  Snapshot snapshot;
  snapshot.presence = Snapshot::present;
  snapshot.volume = info.dwVolumeSerialNumber;
  snapshot.index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  snapshot.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  snapshot.written = ticks(info.ftLastWriteTime);
  snapshot.created = ticks(info.ftCreationTime);
  return snapshot;
}

struct WatchedFile {
  std::string path, dir, name;
  Snapshot seen;
  bool pending = false;
  bool refresh = false;  // a change came: take a new snapshot
  Clock::time_point due;
};

// A directory being read for changes. Moved only while no read is under
// way (the OVERLAPPED and the buffer must stay where the system writes).
struct WatchedDir {
  std::string dir;
  HANDLE handle = INVALID_HANDLE_VALUE;  // not watched: missing, or refused
  HANDLE event = nullptr;
  OVERLAPPED overlapped{};
  alignas(DWORD) unsigned char buffer[16384];
};

}  // namespace

struct Watcher::State {
  WatchTimes times;
  std::vector<WatchedFile> files;
  std::vector<std::unique_ptr<WatchedDir>> dirs;
  Clock::time_point nextSlowCheck;

  // Starts the next read of the directory's changes; on any refusal the
  // directory is left to the slow check.
  void arm(WatchedDir& d) {
    ResetEvent(d.event);
    d.overlapped = OVERLAPPED{};
    d.overlapped.hEvent = d.event;
    if (!ReadDirectoryChangesW(d.handle, d.buffer, sizeof d.buffer, FALSE, kChangeFilter, nullptr, &d.overlapped,
                               nullptr)) {
      close(d);
    }
  }

  void open(WatchedDir& d) {
    std::wstring wide;
    try {
      wide = widePath(d.dir, "watch");
    } catch (const Failure&) {
      return;
    }
    d.handle = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (d.handle != INVALID_HANDLE_VALUE) arm(d);
  }

  void close(WatchedDir& d) {
    if (d.handle == INVALID_HANDLE_VALUE) return;
    CancelIoEx(d.handle, &d.overlapped);
    DWORD ignored = 0;
    GetOverlappedResult(d.handle, &d.overlapped, &ignored, TRUE);
    CloseHandle(d.handle);
    d.handle = INVALID_HANDLE_VALUE;
  }

  std::unique_ptr<WatchedDir> makeDir(const std::string& dir) {
    auto d = std::make_unique<WatchedDir>();
    d->dir = dir;
    d->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (d->event == nullptr) failWin32(dir, "watch", GetLastError());
    open(*d);
    return d;
  }

  void dropDir(std::unique_ptr<WatchedDir>& d) {
    close(*d);
    CloseHandle(d->event);
  }

  void markPending(WatchedFile& file, Clock::time_point now) {
    file.pending = true;
    file.refresh = true;
    file.due = now + times.quiet;
  }

  void readChanges(WatchedDir& d, Clock::time_point now) {
    DWORD got = 0;
    if (!GetOverlappedResult(d.handle, &d.overlapped, &got, FALSE)) {
      // The directory went away or can not be read any more: whatever
      // stands at its path later is found by the slow check.
      close(d);
      for (WatchedFile& file : files) {
        if (file.dir == d.dir) markPending(file, now);
      }
      return;
    }
    for (WatchedFile& file : files) {
      // No room for every change: each file of the directory is looked at.
      if (got == 0 && file.dir == d.dir) markPending(file, now);
    }
    for (DWORD at = 0; got > 0 && at < got;) {
      const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(d.buffer + at);
      std::string name = narrowText(std::wstring_view(change->FileName, change->FileNameLength / sizeof(WCHAR)));
      for (WatchedFile& file : files) {
        if (file.dir == d.dir && sameIgnoringCase(name, file.name)) markPending(file, now);
      }
      if (change->NextEntryOffset == 0) break;
      at += change->NextEntryOffset;
    }
    arm(d);
    for (WatchedFile& file : files) {
      if (file.refresh) {
        file.seen = takeSnapshot(file.path);
        file.refresh = false;
      }
    }
  }

  void slowCheck(Clock::time_point now) {
    for (auto& d : dirs) {
      if (d->handle == INVALID_HANDLE_VALUE) open(*d);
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
};

Watcher::Watcher(WatchTimes times) : state_(std::make_unique<State>()) {
  state_->times = times;
  gDoneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  gStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (gStopEvent == nullptr || gDoneEvent == nullptr || !SetConsoleCtrlHandler(onControl, TRUE)) {
    DWORD error = GetLastError();
    if (gStopEvent != nullptr) CloseHandle(gStopEvent);
    if (gDoneEvent != nullptr) CloseHandle(gDoneEvent);
    gStopEvent = gDoneEvent = nullptr;
    failWin32("", "watch for Ctrl-C", error);
  }
  state_->nextSlowCheck = Clock::now() + state_->times.slowCheck;
}

Watcher::~Watcher() {
  State& s = *state_;
  for (auto& d : s.dirs) s.dropDir(d);
  SetConsoleCtrlHandler(onControl, FALSE);
  HANDLE stop = std::exchange(gStopEvent, nullptr);
  CloseHandle(stop);
  // A close of the console that waits in the handler may end the process now.
  SetEvent(gDoneEvent);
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
  std::vector<std::unique_ptr<WatchedDir>> dirs;
  for (const WatchedFile& file : files) {
    if (std::any_of(dirs.begin(), dirs.end(), [&](const auto& d) { return d->dir == file.dir; })) continue;
    auto old = std::find_if(s.dirs.begin(), s.dirs.end(), [&](const auto& d) { return d && d->dir == file.dir; });
    dirs.push_back(old != s.dirs.end() ? std::move(*old) : s.makeDir(file.dir));
  }
  for (auto& old : s.dirs) {
    if (old) s.dropDir(old);
  }
  s.files = std::move(files);
  s.dirs = std::move(dirs);
}

WatchWake Watcher::wait(std::chrono::milliseconds limit) {
  State& s = *state_;
  const bool forever = limit == std::chrono::milliseconds::max();
  const Clock::time_point end = forever ? Clock::time_point::max() : Clock::now() + limit;
  WatchWake wake;
  for (;;) {
    if (WaitForSingleObject(gStopEvent, 0) == WAIT_OBJECT_0) {
      ResetEvent(gStopEvent);
      wake.stop = true;
      return wake;
    }
    Clock::time_point now = Clock::now();
    for (WatchedFile& file : s.files) {
      if (!file.pending || file.due > now) continue;
      // A change that no event told of (a network drive) is quiet only when
      // the file still looks as it did when the change was seen.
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
    std::vector<HANDLE> handles{gStopEvent};
    std::vector<WatchedDir*> waiting;
    for (auto& d : s.dirs) {
      if (d->handle == INVALID_HANDLE_VALUE) continue;
      handles.push_back(d->event);
      waiting.push_back(d.get());
    }
    auto timeout = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    DWORD ready = WaitForMultipleObjects(static_cast<DWORD>(std::min<std::size_t>(handles.size(), MAXIMUM_WAIT_OBJECTS)),
                                         handles.data(), FALSE,
                                         static_cast<DWORD>(std::clamp<long long>(timeout, 0, 60000)));
    if (ready == WAIT_FAILED) failWin32("", "wait for changes", GetLastError());
    if (ready > WAIT_OBJECT_0 && ready < WAIT_OBJECT_0 + handles.size()) {
      s.readChanges(*waiting[ready - WAIT_OBJECT_0 - 1], Clock::now());
    }
  }
}

}  // namespace briskole
