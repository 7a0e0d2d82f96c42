#pragma once
// A child process that runs while the test goes on (POSIX): its output read
// line by line, signals sent to it, its end awaited with a limit. The child
// and what it started are killed when the handle goes before it has ended.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/process.h"

namespace briskole::testing {

class RunningProcess {
 public:
  // Starts argv[0] (searched on PATH) as runProcess does, with no core
  // file. `options.input` is fed to it while its output is read (by
  // nextLine() and wait()); `options.timeout` is not used.
  RunningProcess(const std::vector<std::string>& argv, const ProcessOptions& options);
  ~RunningProcess();
  RunningProcess(RunningProcess&& other) noexcept;
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  // The next whole line either output gives, as "out: <text>" or
  // "err: <text>"; "(none)" when none comes within `limit`, "(ended)"
  // when both are closed.
  std::string nextLine(std::chrono::milliseconds limit = std::chrono::seconds(5));

  // Sends `sig` to the child, or with `toItsChild` to the one process the
  // child started (the program behind strace, say).
  void signal(int sig, bool toItsChild = false) const;

  // Waits for the end of both outputs and of the child, with the rest of
  // the output. On outliving `limit` it is killed with its group and
  // timedOut is set.
  ProcessResult wait(std::chrono::milliseconds limit = std::chrono::seconds(15));

  pid_t pid() const { return pid_; }

 private:
  // Reads what has come within `limit`, and feeds the input: 0 when
  // nothing came, -1 when both outputs are closed.
  int readSome(std::chrono::milliseconds limit);
  void closeInput();

  pid_t pid_ = -1;
  int fds_[2] = {-1, -1};
  int input_fd_ = -1;
  std::string input_;
  std::size_t written_ = 0;
  std::string pending_[2];
};

// The exit status as a shell gives it: 128 + the signal that ended the
// child, or -1 when it was killed for outliving its limit.
int shellStatus(const ProcessResult& result);

// The program under test started with `args` in `options.dir`.
RunningProcess startBriskole(const std::vector<std::string>& args, const ProcessOptions& options);

}  // namespace briskole::testing
