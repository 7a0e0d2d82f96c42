// Watch mode as a Windows service: its installation and removal through
// the service manager, its start by the manager (`SERVICE RUN DIR`), the
// manager's stop, and its log beside briskole.cfg.
//
// The log is a file rather than the event log: a sysop reads it with
// Notepad in the board's directory, it holds the same lines as `briskole
// WATCH` prints, and it needs no message resource and no registry keys that
// the installation would have to add and the removal take away.

#include "app/service.h"
#include "app/service_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "app/check_mode.h"
#include "app/command_line.h"
#include "app/error_trap.h"
#include "app/watch_log.h"
#include "app/watch_mode.h"
#include "base/ascii.h"
#include "base/cp437.h"
#include "base/failure.h"
#include "base/files.h"
#include "base/files_win32.h"
#include "base/platform.h"
#include "base/watcher_win32.h"

namespace briskole {
namespace {

constexpr wchar_t kServiceName[] = L"briskole";
constexpr wchar_t kDisplayName[] = L"BRISKOLE last-caller bulletins";
constexpr wchar_t kLogName[] = L"briskole.log";
constexpr wchar_t kOldLogName[] = L"briskole.1.log";
// How long the manager is told a stop may take: the update under way
// finishes first, and a bulletin a node holds open is waited for.
constexpr DWORD kStopWaitHintMs = 20000;
// How long after a failure the manager starts the service again.
constexpr DWORD kRestartDelayMs = 10000;
// How long the manager is told the start may take: the board's checks
// wait for a last-callers file or a briskole.cfg another program holds.
constexpr DWORD kStartWaitHintMs = static_cast<DWORD>(kReplaceRetry.count()) + 5000;

std::string utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), length, nullptr, nullptr);
  return out;
}

// A failure of the service manager or the system, in the system's words.
class ServiceError {
 public:
  ServiceError(std::string what, DWORD error) : text_(what + ": " + toUtf8(systemMessage(error))) {}
  explicit ServiceError(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ServiceHandle() {
    if (handle_ != nullptr) CloseServiceHandle(handle_);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  SC_HANDLE get() const { return handle_; }

 private:
  SC_HANDLE handle_;
};

ServiceHandle openManager(DWORD access) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, access);
  if (manager == nullptr) {
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
      throw ServiceError("the service manager: " + toUtf8(systemMessage(error)) +
                         " (run it from a command prompt started as administrator)");
    }
    throw ServiceError("the service manager", error);
  }
  return ServiceHandle(manager);
}

std::wstring fullPath(const std::wstring& path) {
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) throw ServiceError(utf8(path), GetLastError());
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (length == 0) throw ServiceError(utf8(path), GetLastError());
  full.resize(length);
  return full;
}

std::wstring programPath() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length == path.size()) throw ServiceError("briskole.exe", GetLastError());
  path.resize(length);
  return path;
}

// `text` quoted as the C runtime splits a command line again: a backslash
// before the closing quote would escape it.
std::wstring quoted(std::wstring text) {
  if (!text.empty() && text.back() == L'\\') text += L'.';
  return L"\"" + text + L"\"";
}

// A start that fails (a board that can not work, a share not there yet at
// boot) or a watch that ends with a failure is tried again after
// kRestartDelayMs, every time, until the board is mended: the Services
// window's three restarts. A manager that keeps no restarts (wine's) leaves
// a failed service stopped, as the description is left out where it can
// not be kept.
void restartOnFailure(SC_HANDLE service) {
  SC_ACTION restart[3] = {{SC_ACTION_RESTART, kRestartDelayMs}, {SC_ACTION_RESTART, kRestartDelayMs},
                          {SC_ACTION_RESTART, kRestartDelayMs}};
  SERVICE_FAILURE_ACTIONSW actions{};
  actions.dwResetPeriod = 24 * 60 * 60;
  actions.cActions = 3;
  actions.lpsaActions = restart;
  // A failed start ends with a stop that the service reports itself, not
  // with a crash: that counts as a failure too.
  SERVICE_FAILURE_ACTIONS_FLAG onStop{TRUE};
  if (ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &actions)) {
    ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &onStop);
  }
}

int install(const std::wstring& requested, TerminalIo& io) {
  std::wstring dir = fullPath(requested.empty() ? L"." : requested);
  std::wstring settings = dir + (dir.back() == L'\\' ? L"" : L"\\") + L"briskole.cfg";
  if (GetFileAttributesW(settings.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw ServiceError(utf8(settings) + ": not there (run briskole CONFIG in " + utf8(dir) + " first)");
  }
  ServiceHandle manager = openManager(SC_MANAGER_CREATE_SERVICE);
  std::wstring command = quoted(programPath()) + L" SERVICE RUN " + quoted(dir);
  // SERVICE_START too: the manager takes restarts only from who may start it.
  ServiceHandle service(CreateServiceW(manager.get(), kServiceName, kDisplayName, SERVICE_CHANGE_CONFIG | SERVICE_START,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                       command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  if (service.get() == nullptr) {
    DWORD error = GetLastError();
    if (error == ERROR_SERVICE_EXISTS) {
      throw ServiceError("the service briskole is installed already (briskole SERVICE REMOVE takes it away)");
    }
    throw ServiceError("the service briskole", error);
  }
  std::wstring about = L"Keeps the last-caller bulletins of the board in " + dir +
                       L" current (briskole WATCH there); its log is briskole.log beside briskole.cfg.";
  SERVICE_DESCRIPTIONW description{about.data()};
  ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &description);
  restartOnFailure(service.get());
  io.writeOut(plainLines("briskole: installed the service briskole for " + utf8(dir) +
                         ", started with Windows; to start it now: net start briskole\n"));
  return kExitOk;
}

int remove(TerminalIo& io) {
  ServiceHandle manager = openManager(SC_MANAGER_CONNECT);
  ServiceHandle service(OpenServiceW(manager.get(), kServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
  if (service.get() == nullptr) {
    DWORD error = GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) throw ServiceError("no service briskole is installed");
    throw ServiceError("the service briskole", error);
  }
  SERVICE_STATUS status{};
  // A service that is starting or already stopping takes no stop: it is
  // waited for as well.
  if (ControlService(service.get(), SERVICE_CONTROL_STOP, &status) ||
      GetLastError() == ERROR_SERVICE_CANNOT_ACCEPT_CTRL) {
    // The update under way finishes first.
    ULONGLONG deadline = GetTickCount64() + kStopWaitHintMs + 10000;
    while (QueryServiceStatus(service.get(), &status) && status.dwCurrentState != SERVICE_STOPPED &&
           GetTickCount64() < deadline) {
      Sleep(100);
    }
  } else if (GetLastError() != ERROR_SERVICE_NOT_ACTIVE) {
    throw ServiceError("stopping the service briskole", GetLastError());
  }
  if (!DeleteService(service.get())) throw ServiceError("the service briskole", GetLastError());
  io.writeOut(plainLines("briskole: removed the service briskole\n"));
  return kExitOk;
}

// ---- the service itself, as the manager starts it

SERVICE_STATUS_HANDLE gStatusHandle = nullptr;
std::wstring gBoardDir;

void report(DWORD state, int exitStatus = 0, DWORD waitHint = 0) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  // Watch mode's own status, for `sc query`, when it ended with a failure.
  status.dwWin32ExitCode = exitStatus == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
  status.dwServiceSpecificExitCode = static_cast<DWORD>(exitStatus);
  status.dwWaitHint = waitHint;
  SetServiceStatus(gStatusHandle, &status);
}

DWORD WINAPI onServiceControl(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      report(SERVICE_STOP_PENDING, 0, kStopWaitHintMs);
      askWatchToStop();
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE: return NO_ERROR;
    default: return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

// The checks of CHECK, before the service is said to run: a board whose
// run would fail logs why, and its start fails with the status that run
// would end with (2 no briskole.cfg, 3 it or the last-callers file can not
// be read, 4 a bulletin can not be written), for `sc query` to show.
int checkedStart(TerminalIo& log) {
  std::vector<CheckLine> lines = checkBoard();
  if (lines.empty() || lines.back().kind != CheckLine::Kind::fail) return kExitOk;
  const CheckLine& failed = lines.back();
  std::string time = logTimeNow();
  log.writeErr(failureLine(time, failed.trap, failed.text) + std::string(kLineEnd) + notStartedLine(time) +
               std::string(kLineEnd));
  return trapExitStatus(failed.trap);
}

void WINAPI serviceMain(DWORD, LPWSTR*) {
  gStatusHandle = RegisterServiceCtrlHandlerExW(kServiceName, onServiceControl, nullptr);
  if (gStatusHandle == nullptr) return;
  report(SERVICE_START_PENDING, 0, kStartWaitHintMs);
  if (!SetCurrentDirectoryW(gBoardDir.c_str())) {
    report(SERVICE_STOPPED, kExitServiceFailed);
    return;
  }
  int status = kExitHandlerFailed;
  try {
    auto log = makeServiceLog();
    status = checkedStart(*log);
    if (status == kExitOk) {
      report(SERVICE_RUNNING);
      status = runWatchMode(*log);
    }
  } catch (const std::exception&) {
  }
  report(SERVICE_STOPPED, status);
}

int run(const std::wstring& dir) {
  gBoardDir = dir;
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(kServiceName), serviceMain}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) {
    DWORD error = GetLastError();
    if (error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
      throw ServiceError("SERVICE RUN is how the service manager starts the service; run briskole WATCH instead");
    }
    throw ServiceError("the service manager", error);
  }
  return kExitOk;
}

std::string upper(std::string text) {
  for (char& c : text) c = upperCaseAscii(c);
  return text;
}

class ServiceLog : public TerminalIo {
 public:
  explicit ServiceLog(std::uint64_t limit) : limit_(limit) {}

  bool outputIsTerminal() override { return false; }
  bool inputIsTerminal() override { return false; }
  void size(int& rows, int& cols) override { rows = cols = 0; }
  // Plain lines only: there is no screen to draw.
  void show(const ScreenModel&, bool) override {}
  void writeOut(std::string_view bytes) override { append(bytes); }
  void writeErr(std::string_view bytes) override { append(bytes); }
  void enterRaw() override {}
  void leaveRaw() override {}
  int readByte(int) override { return kEnd; }

 private:
  // Opened for each line, so that a log the sysop renamed or deleted is
  // begun again.
  HANDLE open() {
    HANDLE log = CreateFileW(kLogName, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) failWin32("briskole.log", "open", GetLastError());
    return log;
  }

  void append(std::string_view bytes) {
    HANDLE log = open();
    LARGE_INTEGER size{};
    if (GetFileSizeEx(log, &size) && size.QuadPart > 0 &&
        static_cast<std::uint64_t>(size.QuadPart) + bytes.size() > limit_) {
      CloseHandle(log);
      // When the old log can not be moved (a viewer holds it), the lines go on in it.
      MoveFileExW(kLogName, kOldLogName, MOVEFILE_REPLACE_EXISTING);
      log = open();
    }
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(log, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        DWORD error = GetLastError();
        CloseHandle(log);
        failWin32("briskole.log", "write", error);
      }
      bytes.remove_prefix(written);
    }
    if (!CloseHandle(log)) failWin32("briskole.log", "close", GetLastError());
  }

  std::uint64_t limit_;
};

}  // namespace

std::unique_ptr<TerminalIo> makeServiceLog(std::uint64_t limit) { return std::make_unique<ServiceLog>(limit); }

std::optional<int> runServiceCommand(const std::vector<std::string>& args, TerminalIo& io) {
  if (args.empty() || upper(args[0]) != "SERVICE") return std::nullopt;
  std::string verb = args.size() < 2 ? "" : upper(args[1]);
  if (verb != "INSTALL" && verb != "REMOVE" && verb != "RUN") {
    // Taken for a run's command line, it would write the bulletins instead.
    try {
      io.writeErr(plainLines("briskole: " +
                             (verb.empty() ? std::string("SERVICE needs INSTALL [DIR] or REMOVE")
                                           : "unknown service command \"" + args[1] + "\" (INSTALL [DIR] or REMOVE)") +
                             "\n" + usageText()));
    } catch (const Failure&) {
    }
    return kExitUsage;
  }
  // The directory from the wide command line: the narrow arguments hold
  // the ANSI code page's form of it, which may lose characters. The words
  // after the verb are the directory, even when it was not quoted.
  std::wstring dir;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 3; i < count; ++i) dir += (i > 3 ? L" " : L"") + std::wstring(wide[i]);
    LocalFree(wide);
  }
  try {
    if (verb == "INSTALL") return install(dir, io);
    if (verb == "RUN") {
      if (dir.empty()) throw ServiceError("SERVICE RUN needs the board's directory");
      return run(dir);
    }
    if (args.size() > 2) throw ServiceError("SERVICE REMOVE takes no directory");
    return remove(io);
  } catch (const ServiceError& error) {
    try {
      io.writeErr(plainLines("briskole: " + error.text() + "\n"));
    } catch (const Failure&) {
    }
    return kExitServiceFailed;
  }
}

std::string serviceHelp() {
  return "  briskole SERVICE INSTALL [DIR]\n"
         "                     install WATCH in DIR (the current directory) as a\n"
         "                     service started with Windows; log in DIR\\briskole.log\n"
         "  briskole SERVICE REMOVE\n"
         "                     stop the service and remove it (status 71 when a\n"
         "                     service command fails, 64 for another word)\n";
}

}  // namespace briskole
