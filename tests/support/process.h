#pragma once
// Runs the briskole binary or a helper command as a child process.

#include <chrono>
#include <string>
#include <vector>

namespace briskole::testing {

struct ProcessResult {
  int status = -1;        // the exit status when the child exited, else -1
  int signal = 0;         // the signal that ended the child, else 0
  bool timedOut = false;  // killed for outliving ProcessOptions::timeout
  std::string out;
  std::string err;
};

// Written with designated initializers: ProcessOptions{.dir = d, .closedInput = true}.
// (The `{}` of the strings keeps GCC 12 from warning of each member left out.)
struct ProcessOptions {
  std::string dir{};         // working directory
  std::string input{};       // bytes on standard input (a pipe)
  bool closedInput = false;  // standard input is /dev/null
  long fileSizeLimit = -1;   // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
  // A child still running after this long is killed with its whole process
  // group, and the test fails.
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
};

// Runs argv[0] (searched on PATH) with the given arguments, as the leader of
// a process group of its own, with SIGPIPE at its default action.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options);

// `argv` run as the user and group `uid`, with no other groups (needs
// root): setpriv before it.
std::vector<std::string> asUser(unsigned uid, std::vector<std::string> argv);

// Runs the program under test with `args`.
ProcessResult runBriskole(const std::vector<std::string>& args, const ProcessOptions& options);

// The path of the program under test: the one built with the tests, or
// the Windows build named by BRISKOLE_WINDOWS_BINARY, which the host's
// tests then run behind wine (the loader in BRISKOLE_WINE, by default
// /usr/lib/wine/wine64).
std::string briskoleBinary();

// The command that starts the program under test: its path, behind the
// emulator when the tests were built for another machine or behind wine.
std::vector<std::string> briskoleCommand();

// The command that starts a copy of the program put in `dir`, which any
// user may run: for a run as another user, who may not reach the build
// tree (a checkout below a directory only its owner may enter). Throws when
// the copy can not be made.
std::vector<std::string> briskoleCommandCopiedTo(const std::string& dir);

// The program under test is a Windows build (natively in the Windows
// tests, or behind wine).
bool windowsProgram();

// The runner can limit the size of the files the child writes
// (ProcessOptions::fileSizeLimit): POSIX only.
bool fileSizeLimits();

// `text` with each LF as the program under test ends its plain lines.
std::string programLines(const std::string& text);

// The last-callers path that configuration mode completes the directory
// `dir` to: "/LASTON.DAT" added, or for a Windows build the DOS path,
// upper-cased, with "\\LASTON.DAT".
std::string completedLastonPath(const std::string& dir);

// The reason the program under test gives for a failed system call: the
// POSIX one as given, or "*" for a Windows build, which words it in the
// system's own text (different between versions of Windows and wine).
std::string systemReason(const std::string& posixReason);

// `got` is `want`, where a "*" in `want` stands for any text within a line.
bool matchesOutput(const std::string& got, const std::string& want);

// The same command quoted for /bin/sh.
std::string briskoleShellCommand();

// Runs a shell command (with the default timeout) and returns its standard
// output; throws, with its standard error, when it does not exit with 0.
std::string shell(const std::string& command);

// Quotes `text` for /bin/sh.
std::string shellQuote(const std::string& text);

}  // namespace briskole::testing
