// The watcher's system part on Windows: ReadDirectoryChangesW on the
// directory of each watched file, an event that the console's control
// handler sets, and one WaitForMultipleObjects that sleeps until either has
// something or the timeout passes. Windows has no hang-up signal: nothing
// asks for a reload, and a change of a watched file is seen as on every
// system.

#include "base/watcher_system.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include <windows.h>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/files_win32.h"
#include "base/watcher_win32.h"

namespace briskole {
namespace {

// Set by the control handler, which runs on a thread of its own; null
// when no Watcher exists.
HANDLE gStopEvent = nullptr;
// Set once the Watcher is gone, so that a close of the console waits for
// the update under way.
HANDLE gDoneEvent = nullptr;
// A stop asked for by the service manager, perhaps before the Watcher is
// made (the service's thread and the manager's are not the same).
std::atomic<bool> gStopAsked{false};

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

std::uint64_t ticks(const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// A directory being read for changes. It stays where it was made while a
// read is under way: the system writes into its OVERLAPPED and buffer.
struct WatchedDir {
  std::string dir;
  HANDLE handle = INVALID_HANDLE_VALUE;  // not watched: missing, or refused
  HANDLE event = nullptr;
  OVERLAPPED overlapped{};
  alignas(DWORD) unsigned char buffer[16384];

  explicit WatchedDir(std::string path) : dir(std::move(path)) {
    event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) failWin32(dir, "watch", GetLastError());
    open();
  }
  ~WatchedDir() {
    close();
    if (event != nullptr) CloseHandle(event);
  }
  WatchedDir(const WatchedDir&) = delete;
  WatchedDir& operator=(const WatchedDir&) = delete;

  void open() {
    std::wstring wide;
    try {
      wide = widePath(dir, "watch");
    } catch (const Failure&) {
      return;
    }
    handle = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle != INVALID_HANDLE_VALUE) arm();
  }

  // Starts the next read of the directory's changes; on any refusal the
  // directory is left to the slow check.
  void arm() {
    ResetEvent(event);
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    if (!ReadDirectoryChangesW(handle, buffer, sizeof buffer, FALSE, kChangeFilter, nullptr, &overlapped, nullptr)) {
      close();
    }
  }

  void close() {
    if (handle == INVALID_HANDLE_VALUE) return;
    CancelIoEx(handle, &overlapped);
    DWORD ignored = 0;
    GetOverlappedResult(handle, &overlapped, &ignored, TRUE);
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }

  void readChanges(std::vector<DirChange>& changes) {
    DWORD got = 0;
    if (!GetOverlappedResult(handle, &overlapped, &got, FALSE)) {
      // The directory went away or can not be read any more: whatever
      // stands at its path later is found by the slow check.
      close();
      changes.push_back({dir, {}, true});
      return;
    }
    // No room for every change: each file of the directory is looked at.
    if (got == 0) changes.push_back({dir, {}, true});
    for (DWORD at = 0; got > 0 && at < got;) {
      const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
      changes.push_back({dir, narrowText(std::wstring_view(change->FileName, change->FileNameLength / sizeof(WCHAR))),
                         false});
      if (change->NextEntryOffset == 0) break;
      at += change->NextEntryOffset;
    }
    arm();
  }
};

// How long a changed file that another program still holds open for
// writing is looked at again for the end of its write, and how often: a
// writer that keeps it longer is left to the quiet period.
constexpr auto kBusyLimit = std::chrono::milliseconds(1000);
constexpr auto kBusyLook = std::chrono::milliseconds(2);
// Windows tells of one write in more than one notice (the bytes, then the
// times the close sets): a changed file is first looked at this long after
// its first notice, so that they make one change.
constexpr auto kSettle = std::chrono::milliseconds(10);

enum class Holder { none, writer, unknown };

// Whether a program holds `dir`\`name` open for writing: an open that
// shares only reading then meets a sharing conflict. The handle is closed
// at once.
Holder holderOf(const std::string& dir, const std::string& name) {
  std::wstring wide;
  try {
    wide = widePath(dir + "\\" + name, "look at");
  } catch (const Failure&) {
    return Holder::unknown;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? Holder::writer : Holder::unknown;
  CloseHandle(handle);
  return Holder::none;
}

}  // namespace

FileSnapshot takeSnapshot(const std::string& path) {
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
    FileSnapshot none;
    none.presence = GetLastError() == ERROR_FILE_NOT_FOUND ? FileSnapshot::missing : FileSnapshot::unreachable;
    return none;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!ok) return {};
  FileSnapshot snapshot;
  snapshot.presence = FileSnapshot::present;
  snapshot.device = info.dwVolumeSerialNumber;
  snapshot.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  snapshot.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  snapshot.written = ticks(info.ftLastWriteTime);
  snapshot.changed = ticks(info.ftCreationTime);
  return snapshot;
}

struct SystemWatch::State {
  std::vector<std::unique_ptr<WatchedDir>> dirs;
  // Changed files that a writer still held open, looked at again until it
  // lets go.
  struct Busy {
    std::string dir, name;
    std::chrono::steady_clock::time_point nextLook, until;
  };
  std::vector<Busy> busy;
  // Only these are looked at: an open of another program's file, however
  // short, could meet that program's own open.
  std::vector<std::pair<std::string, std::string>> files;

  // Keeps each change of a watched file to be looked at for its writer;
  // the change itself waits for the quiet period until then.
  void keepChanged(const std::vector<DirChange>& changes, std::size_t from) {
    auto now = std::chrono::steady_clock::now();
    for (std::size_t i = from; i < changes.size(); ++i) {
      const DirChange& change = changes[i];
      if (change.everyName || change.name.empty()) continue;
      bool watched = std::any_of(files.begin(), files.end(), [&](const auto& f) {
        return f.first == change.dir && sameIgnoringCase(f.second, change.name);
      });
      bool known = std::any_of(busy.begin(), busy.end(),
                               [&](const Busy& b) { return b.dir == change.dir && b.name == change.name; });
      if (watched && !known) busy.push_back({change.dir, change.name, now + kSettle, now + kBusyLimit});
    }
  }

  // The kept files that no writer holds now, as closed changes.
  void lookAgain(std::vector<DirChange>& changes) {
    auto now = std::chrono::steady_clock::now();
    std::vector<Busy> still;
    for (Busy& b : busy) {
      if (now < b.nextLook) {
        still.push_back(std::move(b));
        continue;
      }
      Holder holder = holderOf(b.dir, b.name);
      if (holder == Holder::none) {
        changes.push_back({b.dir, b.name, false, true});
      } else if (holder == Holder::writer && now < b.until) {
        b.nextLook = now + kBusyLook;
        still.push_back(std::move(b));
      }
    }
    busy = std::move(still);
  }

  // How long a wait may sleep before the next look.
  std::chrono::milliseconds untilNextLook(std::chrono::milliseconds timeout) const {
    auto now = std::chrono::steady_clock::now();
    for (const Busy& b : busy) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(b.nextLook - now);
      timeout = std::min(timeout, std::max(left, std::chrono::milliseconds(0)));
    }
    return timeout;
  }
};

SystemWatch::SystemWatch() : state_(std::make_unique<State>()) {
  gDoneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  gStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (gStopEvent == nullptr || gDoneEvent == nullptr || !SetConsoleCtrlHandler(onControl, TRUE)) {
    DWORD error = GetLastError();
    if (gStopEvent != nullptr) CloseHandle(gStopEvent);
    if (gDoneEvent != nullptr) CloseHandle(gDoneEvent);
    gStopEvent = gDoneEvent = nullptr;
    failWin32("", "watch for Ctrl-C", error);
  }
  if (gStopAsked) SetEvent(gStopEvent);
}

SystemWatch::~SystemWatch() {
  state_->dirs.clear();
  SetConsoleCtrlHandler(onControl, FALSE);
  HANDLE stop = std::exchange(gStopEvent, nullptr);
  CloseHandle(stop);
  // A close of the console that waits in the handler may end the process now.
  SetEvent(gDoneEvent);
}

void SystemWatch::watchDirs(const std::vector<std::string>& wanted) {
  State& s = *state_;
  auto find = [&](const std::string& dir) {
    return std::find_if(s.dirs.begin(), s.dirs.end(), [&](const auto& d) { return d && d->dir == dir; });
  };
  // The new directories first: when one can not be set up, the watches
  // stay as they were.
  std::vector<std::unique_ptr<WatchedDir>> dirs;
  for (const std::string& dir : wanted) {
    dirs.push_back(find(dir) != s.dirs.end() ? nullptr : std::make_unique<WatchedDir>(dir));
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!dirs[i]) dirs[i] = std::move(*find(wanted[i]));
  }
  s.dirs = std::move(dirs);
}

void SystemWatch::watchFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  state_->files = files;
  state_->busy.clear();
}

void SystemWatch::retry() {
  for (auto& d : state_->dirs) {
    if (d->handle == INVALID_HANDLE_VALUE) d->open();
  }
}

WatchRequests SystemWatch::takeRequests() {
  WatchRequests requests;
  if (WaitForSingleObject(gStopEvent, 0) == WAIT_OBJECT_0) {
    ResetEvent(gStopEvent);
    requests.stop = true;
  }
  return requests;
}

void SystemWatch::wait(std::chrono::milliseconds timeout, std::vector<DirChange>& changes) {
  std::vector<HANDLE> handles{gStopEvent};
  std::vector<WatchedDir*> waiting;
  for (auto& d : state_->dirs) {
    if (d->handle == INVALID_HANDLE_VALUE) continue;
    handles.push_back(d->event);
    waiting.push_back(d.get());
  }
  State& s = *state_;
  timeout = s.untilNextLook(timeout);
  DWORD ready = WaitForMultipleObjects(static_cast<DWORD>(std::min<std::size_t>(handles.size(), MAXIMUM_WAIT_OBJECTS)),
                                       handles.data(), FALSE, static_cast<DWORD>(timeout.count()));
  if (ready == WAIT_FAILED) failWin32("", "wait for changes", GetLastError());
  // Windows tells of writes, not of closes: a changed file that can be
  // opened without a sharing conflict has its writer done with it.
  std::size_t first = changes.size();
  if (ready > WAIT_OBJECT_0 && ready < WAIT_OBJECT_0 + handles.size()) {
    waiting[ready - WAIT_OBJECT_0 - 1]->readChanges(changes);
  }
  s.keepChanged(changes, first);
  s.lookAgain(changes);
}

void askWatchToStop() {
  gStopAsked = true;
  HANDLE stop = gStopEvent;
  if (stop != nullptr) SetEvent(stop);
}

}  // namespace briskole
