// The watcher's system part on Windows: ReadDirectoryChangesW on the
// directory of each watched file, an event that the console's control
// handler sets, and one WaitForMultipleObjects that sleeps until either has
// something or the timeout passes. Windows has no hang-up signal: nothing
// asks for a reload, and a change of a watched file is seen as on every
// system.

#include "base/watcher_system.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include <windows.h>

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
  DWORD ready = WaitForMultipleObjects(static_cast<DWORD>(std::min<std::size_t>(handles.size(), MAXIMUM_WAIT_OBJECTS)),
                                       handles.data(), FALSE, static_cast<DWORD>(timeout.count()));
  if (ready == WAIT_FAILED) failWin32("", "wait for changes", GetLastError());
  if (ready > WAIT_OBJECT_0 && ready < WAIT_OBJECT_0 + handles.size()) {
    waiting[ready - WAIT_OBJECT_0 - 1]->readChanges(changes);
  }
}

void askWatchToStop() {
  gStopAsked = true;
  HANDLE stop = gStopEvent;
  if (stop != nullptr) SetEvent(stop);
}

}  // namespace briskole
