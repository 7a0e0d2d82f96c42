#pragma once
// How watch mode keeps at an update that did not succeed: it is owed until
// one does, tried again at every slow check, and the operator is told of
// the failure once and of the recovery once, not at every try.

#include <chrono>
#include <string>

namespace briskole {

class UpdateRetry {
 public:
  using Clock = std::chrono::steady_clock;

  // Owed updates are tried again every `interval`.
  explicit UpdateRetry(std::chrono::milliseconds interval) : interval_(interval) {}

  // An update is owed: the last one did not succeed.
  bool owed() const { return owed_; }

  // How long the watch may wait for changes before the owed update is
  // tried again; the longest wait when none is owed.
  std::chrono::milliseconds untilNextTry(Clock::time_point now) const;

  // The update tried at `now` failed, as `line` tells. Returns true when
  // the line is to be logged: it is the first failure since the last
  // success, or a different one.
  bool failed(const std::string& line, Clock::time_point now);

  // The update succeeded. Returns the line that tells of the recovery
  // after failures (how many tries failed), or "" when none had failed.
  std::string succeeded();

 private:
  std::chrono::milliseconds interval_;
  bool owed_ = false;
  Clock::time_point nextTry_;
  std::string lastLogged_;
  int failedTries_ = 0;
};

}  // namespace briskole
