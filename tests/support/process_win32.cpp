// The process runner of the Windows tests: CreateProcessW with pipes for
// the three standard handles, each pumped by a thread of its own.

#include "support/process.h"
#include "support/detached_win32.h"

#include <stdexcept>
#include <string_view>
#include <thread>

#include <windows.h>

namespace briskole::testing {
namespace {

std::wstring wide(const std::string& utf8) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here. With an
  // explicit length no terminating zero is counted, and the result has just the characters of the
  // text.
  if (utf8.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
  return out;
}

// One argument as the C runtime splits a command line again: quoted, with
// backslashes doubled only where a quote follows them.
void appendArgument(std::wstring& line, const std::wstring& argument) {
  // The quotes are put round every argument, so an empty one or one with spaces stays a single
  // argument.
  if (!line.empty()) line += L' ';
  line += L'"';
  // Backslashes are held back until the next character shows what they mean. For a\"b the one
  // before the quote becomes 1 * 2 + 1 = 3, which reads back as a backslash and a literal quote;
  // for a\b it stays one.
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// Returns when the read fails, as it does once the last write handle of the pipe is closed and the
// pipe is drained.
void readAll(HANDLE pipe, std::string& out) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
}

// Holds plain handles without a destructor, so whoever makes a pipe must close both ends.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A pipe whose `inherited` end the child gets.
Pipe makePipe(bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) throw std::runtime_error("CreatePipe");
  // Both ends are created inheritable, and the parent's own end is taken back here. A child that
  // inherited the write end of its own input would never see that input end.
  SetHandleInformation(childReads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

}  // namespace

std::string briskoleBinary() { return BRISKOLE_BINARY; }

std::vector<std::string> briskoleCommand() { return {briskoleBinary()}; }

bool windowsProgram() { return true; }

bool fileSizeLimits() { return false; }

// Starts the child with its three handles redirected, then feeds its input and reads both outputs
// at the same time. The exit status is fetched after both outputs have ended and the process is
// gone.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (options.fileSizeLimit >= 0) throw std::runtime_error("no file-size limit on Windows");
  Pipe in = makePipe(true), out = makePipe(false), err = makePipe(false);
  HANDLE null = INVALID_HANDLE_VALUE;
  if (options.closedInput) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = options.closedInput ? null : in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  std::wstring line;
  for (const std::string& arg : argv) appendArgument(line, wide(arg));
  std::wstring dir = wide(options.dir);
  PROCESS_INFORMATION child{};
  // The command line is passed as a writable buffer because CreateProcessW may change it.
  // Inheritance must be on for the child to get the redirected handles.
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                dir.empty() ? nullptr : dir.c_str(), &startup, &child);
  // The child has its own copies by now. If the parent kept out.write or err.write open, readAll
  // would wait for ever for the end of the output.
  CloseHandle(in.read);
  CloseHandle(out.write);
  CloseHandle(err.write);
  if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
  if (!started) {
    CloseHandle(in.write);
    CloseHandle(out.read);
    CloseHandle(err.read);
    throw std::runtime_error("CreateProcessW " + argv[0]);
  }
  ProcessResult result;
  // A write may take only part of the data, so the loop goes on from what was put, and it stops
  // when the child no longer reads. Closing the handle afterwards is what tells the child that its
  // input has ended.
  std::thread feeder([&] {
    std::string_view rest(options.input);
    DWORD put = 0;
    while (!rest.empty() && WriteFile(in.write, rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr)) {
      rest.remove_prefix(put);
    }
    CloseHandle(in.write);
  });
  // Standard error needs a thread of its own: a child blocked on one full pipe would never finish
  // the other, and reading them in turn would hang.
  std::thread errors([&] { readAll(err.read, result.err); });
  readAll(out.read, result.out);
  errors.join();
  feeder.join();
  CloseHandle(out.read);
  CloseHandle(err.read);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  // Windows statuses are unsigned, so one from 0x80000000 up turns negative: 0xC0000005 becomes
  // -1073741819.
  result.status = static_cast<int>(status);
  return result;
}

// Quotes as appendArgument does for a command line, not for /bin/sh: a"b becomes "a\"b".
std::string shellQuote(const std::string& text) {
  std::wstring line;
  appendArgument(line, wide(text));
  int length = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), out.data(), length, nullptr, nullptr);
  return out;
}

std::string briskoleShellCommand() { return shellQuote(briskoleBinary()); }

std::string shell(const std::string&) { throw std::runtime_error("no shell in the Windows tests"); }

}  // namespace briskole::testing

namespace briskole::testing {

DetachedProgram::DetachedProgram(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv{briskoleBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  start(argv, dir);
}

// The empty directory makes start pass null, so the child begins in the current directory of the
// test.
DetachedProgram::DetachedProgram(const std::vector<std::string>& argv) { start(argv, ""); }

void DetachedProgram::start(const std::vector<std::string>& argv, const std::string& dir) {
  std::wstring line;
  for (const std::string& arg : argv) appendArgument(line, wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Null standard handles, not the test's: a process started this way has none.
  startup.dwFlags = STARTF_USESTDHANDLES;
  std::wstring wideDir = wide(dir);
  // Handle inheritance is off, so the child holds no handle of the test, such as a pipe end it
  // would keep open.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      wideDir.empty() ? nullptr : wideDir.c_str(), &startup, &child_)) {
    throw std::runtime_error("CreateProcessW " + argv[0]);
  }
}

DetachedProgram::~DetachedProgram() {
  if (wait(std::chrono::milliseconds(0)) < 0) {
    // TerminateProcess only asks for the end; the wait after it makes sure the process is gone
    // before the destructor returns.
    TerminateProcess(child_.hProcess, 1);
    WaitForSingleObject(child_.hProcess, INFINITE);
  }
  CloseHandle(child_.hProcess);
  CloseHandle(child_.hThread);
}

int DetachedProgram::wait(std::chrono::milliseconds timeout) {
  // Waiting first settles whether the program has ended. The exit code alone could not, since a
  // running process reports 259, which is also a possible exit status.
  if (WaitForSingleObject(child_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return -1;
  DWORD status = 0;
  GetExitCodeProcess(child_.hProcess, &status);
  return static_cast<int>(status);
}

}  // namespace briskole::testing
