#pragma once
// The program under test started as a BBS or a scheduled task may start
// it: with no console (DETACHED_PROCESS) and no standard handles at all;
// or a helper of the tests started that way, beside the test.

#include <chrono>
#include <string>
#include <vector>

#include <windows.h>

namespace briskole::testing {

class DetachedProgram {
 public:
  // Starts the program under test with `args` in `dir`; throws when it can
  // not start.
  DetachedProgram(const std::vector<std::string>& args, const std::string& dir);
  // Starts `argv[0]` with the rest of `argv` as its arguments.
  explicit DetachedProgram(const std::vector<std::string>& argv);
  // Ends the program when it still runs.
  ~DetachedProgram();
  DetachedProgram(const DetachedProgram&) = delete;
  DetachedProgram& operator=(const DetachedProgram&) = delete;

  // The exit status, or -1 when the program still runs after `timeout`.
  int wait(std::chrono::milliseconds timeout);

 private:
  void start(const std::vector<std::string>& argv, const std::string& dir);

  PROCESS_INFORMATION child_{};
};

}  // namespace briskole::testing
