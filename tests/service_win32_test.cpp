// Watch mode as a Windows service, driven as a sysop drives it: briskole
// SERVICE INSTALL, net start, a new caller, net stop, SERVICE REMOVE; a
// board that can not work, whose start fails; and the service's log.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <windows.h>

#include "app/service_win32.h"
#include "base/files_win32.h"
#include "support/golden.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using namespace briskole::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Asks sc for the service and returns the last word of the STATE line: a line that ends in "1
// STOPPED" gives "STOPPED". Without such a line, as when no service is installed, the answer is
// "none".
std::string serviceState() {
  ProcessResult r = runProcess({"sc", "query", "briskole"}, ProcessOptions{.closedInput = true});
  std::size_t at = r.out.find("STATE");
  if (at == std::string::npos) return "none";
  std::size_t end = r.out.find_first_of("\r\n", at);
  std::string line = r.out.substr(at, end - at);
  return line.substr(line.find_last_of(' ') + 1);
}

// Polls done every 50 ms until it holds or the limit has passed. The result comes from one more
// call at the end, so done has to be repeatable, and a condition that came true during the last
// sleep still counts.
bool waitUntil(auto done, std::chrono::milliseconds limit = 20s) {
  auto deadline = Clock::now() + limit;
  while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
  return done();
}

TEST(ServiceWin32, InstalledStartedUpdatingStoppedAndRemoved) {
  TempDir dir;
  dir.makeDir("text");
  dir.write("BRISKOLE.CFG", readSourceFile("examples/board/BRISKOLE.CFG"));
  std::string record = readSourceFile("examples/board/LASTON.DAT");
  dir.write("LASTON.DAT", record);
  ProcessOptions quiet{.closedInput = true};
  // The result is ignored, as removing a service that is not there fails with 71. Without this
  // step a leftover service would make the first install below fail.
  runBriskole({"SERVICE", "REMOVE"}, quiet);  // one left behind by an earlier run

  // In small letters here and in capitals further down: both spellings of the command have to
  // work. The settings file has to be in the directory by now, or the install is refused.
  ProcessResult installed = runBriskole({"service", "install", dir.path()}, quiet);
  // An assertion that ends the test, because no later step means anything without the service.
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_NE(installed.out.find("installed the service briskole for "), std::string::npos) << installed.out;
  EXPECT_EQ(serviceState(), "STOPPED");
  ProcessResult again = runBriskole({"SERVICE", "INSTALL", dir.path()}, quiet);
  EXPECT_EQ(again.status, 71);
  EXPECT_EQ(again.err, "briskole: the service briskole is installed already (briskole SERVICE REMOVE takes it away)\r\n");

  ProcessResult started = runProcess({"net", "start", "briskole"}, quiet);
  EXPECT_EQ(started.status, 0) << started.out << started.err;
  EXPECT_TRUE(waitUntil([&] { return serviceState() == "RUNNING"; }));
  EXPECT_TRUE(waitUntil([&] { return dir.exists("text/lastcall.asc"); })) << "no first update";
  std::string first = dir.read("text/lastcall.asc");
  // Raises just the first byte, with no carry: 0x39 would become 0x3A, but 0xFF would wrap to 0.
  // The bulletin read into first has to be taken before this write, or there is nothing to tell
  // the update by.
  record[0] = static_cast<char>(record[0] + 1);  // the next caller
  dir.write("LASTON.DAT", record);
  EXPECT_TRUE(waitUntil([&] { return dir.read("text/lastcall.asc") != first; })) << "no update on a change";

  ProcessResult stopped = runProcess({"net", "stop", "briskole"}, quiet);
  EXPECT_EQ(stopped.status, 0) << stopped.out << stopped.err;
  // The log is read only once the service has stopped, so its lines are complete by then.
  EXPECT_TRUE(waitUntil([&] { return serviceState() == "STOPPED"; }));
  std::string log = dir.read("briskole.log");
  EXPECT_NE(log.find(" BRISKOLE v1.20 watching LASTON.DAT, briskole.cfg\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(", caller 12,346: wrote lastcall.rip, lastcall.ans, lastcall.asc,"), std::string::npos) << log;

  ProcessResult removed = runBriskole({"SERVICE", "REMOVE"}, quiet);
  EXPECT_EQ(removed.status, 0) << removed.err;
  // The service has to be gone from the service manager too, and not just reported as removed.
  EXPECT_EQ(serviceState(), "none");
  ProcessResult none = runBriskole({"SERVICE", "REMOVE"}, quiet);
  EXPECT_EQ(none.status, 71);
  EXPECT_EQ(none.err, "briskole: no service briskole is installed\r\n");
}

// Where a start of the service ended.
struct StartOutcome {
  DWORD state = 0;
  DWORD win32Exit = 0;
  DWORD serviceExit = 0;
};

// The manager and the service, for the calls below, closed at the end.
struct ServiceHandles {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service =
      manager == nullptr ? nullptr : OpenServiceW(manager, L"briskole", SERVICE_START | SERVICE_QUERY_STATUS);
  ~ServiceHandles() {
    if (service != nullptr) CloseServiceHandle(service);
    if (manager != nullptr) CloseServiceHandle(manager);
  }
};

// Whether the service is starting, asked from this process (a program
// started to ask would have wine start the service, see below).
bool startPending() {
  ServiceHandles handles;
  SERVICE_STATUS status{};
  return handles.service != nullptr && QueryServiceStatus(handles.service, &status) &&
         status.dwCurrentState == SERVICE_START_PENDING;
}

// Starts the service as Windows' own net start does: asks the manager,
// then waits while the service says it is starting. (Wine's net start
// returns once the service has the request, and says it started.)
StartOutcome startAsWindowsNetStartDoes() {
  StartOutcome outcome;
  ServiceHandles handles;
  SC_HANDLE service = handles.service;
  // Wine's service manager ends once no service runs, and the next program
  // started brings it back, starting every automatic service: one may be
  // under way already.
  if (service != nullptr && (StartServiceW(service, 0, nullptr) || GetLastError() == ERROR_SERVICE_ALREADY_RUNNING)) {
    SERVICE_STATUS status{};
    auto deadline = Clock::now() + 30s;
    while (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_START_PENDING &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    outcome = {status.dwCurrentState, status.dwWin32ExitCode, status.dwServiceSpecificExitCode};
  }
  return outcome;
}

// The board's checks run before the service says it runs: a board whose
// run would fail never runs, its start fails with the status that run
// would end with, and briskole.log says why.
TEST(ServiceWin32, ABoardThatCanNotWorkFailsToStartAndTheLogSaysWhy) {
  TempDir dir;
  const std::string settings = readSourceFile("examples/board/BRISKOLE.CFG");
  dir.write("BRISKOLE.CFG", settings);
  dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
  ProcessOptions quiet{.closedInput = true};
  runBriskole({"SERVICE", "REMOVE"}, quiet);
  ProcessResult installed = runBriskole({"SERVICE", "INSTALL", dir.path()}, quiet);
  ASSERT_EQ(installed.status, 0) << installed.err;

  const std::string notStarted =
      "* BRISKOLE v1.20 not started (mend what the line before says; briskole CHECK here shows every step)\r\n";
  struct Case {
    const char* board;
    std::function<void()> make;
    DWORD status;
    std::string logged;  // the log's first line
  } cases[] = {
      {"no bulletins' directory", [] {}, 4,
       "* Can't find the path to your output files.... (text/lastcall.rip: " + systemMessage(ERROR_PATH_NOT_FOUND) +
           " (create the directory text))\r\n"},
      {"briskole.cfg cut short",
       [&] {
         dir.makeDir("text");
         dir.write("BRISKOLE.CFG", "The Example Board\r\nLASTON.DAT\r\n");
       },
       3,
       "* Please run BRISKOLE CONFIG, you config file is corrupt/old (briskole.cfg: the file ends before the fourth "
       "setting)\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    c.make();
    // A start of the board as it was (wine's own, see above) ends first.
    EXPECT_TRUE(waitUntil([] { return !startPending(); }));
    std::remove(dir.file("briskole.log").c_str());
    StartOutcome start = startAsWindowsNetStartDoes();
    EXPECT_EQ(start.state, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(start.win32Exit, static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR));
    EXPECT_EQ(start.serviceExit, c.status);
    ASSERT_TRUE(dir.exists("briskole.log"));
    std::string log = dir.read("briskole.log");
    std::size_t second = log.find("\r\n");
    std::size_t end = second == std::string::npos ? std::string::npos : log.find("\r\n", second + 2);
    EXPECT_TRUE(matchesOutput(log.substr(0, end == std::string::npos ? log.size() : end + 2), c.logged + notStarted))
        << log;
    EXPECT_EQ(log.find(" watching "), std::string::npos) << log;
    EXPECT_FALSE(dir.exists("text/lastcall.rip"));
  }

  // Mended, the same service starts.
  dir.write("BRISKOLE.CFG", settings);
  EXPECT_TRUE(waitUntil([] { return !startPending(); }));
  EXPECT_EQ(startAsWindowsNetStartDoes().state, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_TRUE(waitUntil([&] { return dir.exists("text/lastcall.asc"); })) << "no first update";
  runProcess({"net", "stop", "briskole"}, quiet);
  EXPECT_TRUE(waitUntil([&] { return serviceState() == "STOPPED"; }));
  ProcessResult removed = runBriskole({"SERVICE", "REMOVE"}, quiet);
  EXPECT_EQ(removed.status, 0) << removed.err;
}

// Each command is refused with status 71 and a message that names the way out or the mistake, and
// leaves the directory empty.
TEST(ServiceWin32, CommandsThatCanNotWork) {
  TempDir dir;
  std::string windowsDir = dir.path();
  // dir.path() is written with forward slashes, while the program's messages show the directory
  // with backslashes.
  for (char& c : windowsDir) c = c == '/' ? '\\' : c;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"SERVICE", "INSTALL"},
       "briskole: " + windowsDir + "\\briskole.cfg: not there (run briskole CONFIG in " + windowsDir + " first)\r\n"},
      {{"SERVICE", "RUN", dir.path()},
       "briskole: SERVICE RUN is how the service manager starts the service; run briskole WATCH instead\r\n"},
      {{"SERVICE", "REMOVE", "x"}, "briskole: SERVICE REMOVE takes no directory\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ProcessResult r = runBriskole(c.args, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, 71);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.listing(), "");
  }
}

// Taken for a run's command line, these would write the bulletins.
TEST(ServiceWin32, NoOrAnUnknownSubCommandShowsTheUsage) {
  TempDir dir;
  dir.makeDir("text");
  dir.write("BRISKOLE.CFG", readSourceFile("examples/board/BRISKOLE.CFG"));
  dir.write("LASTON.DAT", readSourceFile("examples/board/LASTON.DAT"));
  struct Case {
    std::vector<std::string> args;
    std::string first;  // line of standard error, before the usage
  } cases[] = {
      {{"SERVICE"}, "briskole: SERVICE needs INSTALL [DIR] or REMOVE"},
      {{"service", "start"}, "briskole: unknown service command \"start\" (INSTALL [DIR] or REMOVE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ProcessResult r = runBriskole(c.args, ProcessOptions{.dir = dir.path(), .closedInput = true});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err.substr(0, r.err.find("\r\n")), c.first);
    EXPECT_NE(r.err.find("\r\nUsage: briskole "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.listing("text"), "");
  }
}

// When a line would take briskole.log past its limit, that log becomes briskole.1.log, replacing
// the earlier one, and the line begins a new briskole.log. Output and error lines count toward the
// same limit.
TEST(ServiceLog, BeginsANewLogPastItsLimit) {
  TempDir dir;
  // makeServiceLog is given no directory, so the log files land in the current one.
  InDirectory in(dir.path());
  auto log = makeServiceLog(20);
  log->writeOut("first line\r\n");   // 12 bytes
  log->writeErr("second\r\n");       // 20: still within
  log->writeOut("third line\r\n");   // would pass 20: a new log
  EXPECT_EQ(dir.read("briskole.1.log"), "first line\r\nsecond\r\n");
  EXPECT_EQ(dir.read("briskole.log"), "third line\r\n");
  // These 30 bytes exceed the limit of 20 on their own, yet the line is written whole. The 3 bytes
  // after it need a new log again, so the log with "third line" is pushed out.
  log->writeOut("a line longer than the limit\r\n");  // alone in a log of its own
  log->writeOut("x\r\n");
  EXPECT_EQ(dir.read("briskole.1.log"), "a line longer than the limit\r\n");
  EXPECT_EQ(dir.read("briskole.log"), "x\r\n");
}

}  // namespace
}  // namespace briskole
