#pragma once
// Runs the briskole binary or a helper command as a child process.

#include <string>
#include <vector>

namespace briskole::testing {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct ProcessOptions {
  ProcessOptions() = default;
  ProcessOptions(std::string inDir, std::string onInput, bool noInput)
      : dir(std::move(inDir)), input(std::move(onInput)), closedInput(noInput) {}

  std::string dir;           // working directory
  std::string input;         // bytes on standard input (a pipe)
  bool closedInput = false;  // standard input is /dev/null
  long fileSizeLimit = -1;   // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
};

// Runs argv[0] (searched on PATH) with the given arguments.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options);

// Runs the program under test with `args`.
ProcessResult runBriskole(const std::vector<std::string>& args, const ProcessOptions& options);

// The path of the program under test.
std::string briskoleBinary();

// The command that starts the program under test: its path, behind the
// emulator when the tests were built for another machine.
std::vector<std::string> briskoleCommand();

// The same command quoted for /bin/sh.
std::string briskoleShellCommand();

// Runs a shell command and returns its standard output; throws when it fails.
std::string shell(const std::string& command);

// Quotes `text` for /bin/sh.
std::string shellQuote(const std::string& text);

}  // namespace briskole::testing
