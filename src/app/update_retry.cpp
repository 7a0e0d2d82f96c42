/*
 * A failure sets the deadline from which the wait is computed, and a success clears the debt, the
 * count and the remembered line.
 */
#include "app/update_retry.h"

#include <algorithm>

namespace briskole {

std::chrono::milliseconds UpdateRetry::untilNextTry(Clock::time_point now) const {
  if (!owed_) return std::chrono::milliseconds::max();
  // Rounded up, so 0.4 ms left gives 1 ms and the wait does not end early; a past deadline gives
  // 0.
  return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(nextTry_ - now));
}

bool UpdateRetry::failed(const std::string& line, Clock::time_point now) {
  owed_ = true;
  nextTry_ = now + interval_;
  ++failedTries_;
  if (line == lastLogged_) return false;
  lastLogged_ = line;
  return true;
}

std::string UpdateRetry::succeeded() {
  owed_ = false;
  lastLogged_.clear();
  if (failedTries_ == 0) return "";
  int tries = failedTries_;
  failedTries_ = 0;
  return "the update succeeded again, after " + std::to_string(tries) +
         (tries == 1 ? " failed try" : " failed tries");
}

}  // namespace briskole
