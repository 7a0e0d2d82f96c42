#pragma once
// The error traps: every failing operation throws Failure; the mode's top
// level catches it and runs the handler of the trap armed at that moment.

#include <stdexcept>
#include <string>
#include <string_view>

namespace briskole {

enum class ErrorTrap { none, lastonMissing, settingsMissing, settingsCorrupt, outputPathBad };

// The one exception type that carries a failure to the mode's top level.
// `what()` is a short technical description, shown only when a handler fails.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ctrl-C or Ctrl-Break during an answer, or input that ended before one.
class Break {};

// Never returns: throws Failure.
[[noreturn]] void fail(const std::string& what);

// Holds the armed trap; one per program run, so a test can make several.
class TrapState {
 public:
  void armTrap(ErrorTrap trap) { armed_ = trap; }
  ErrorTrap armed() const { return armed_; }

 private:
  ErrorTrap armed_ = ErrorTrap::none;
};

// The fixed message line of a trap; `lastonPath` is used by lastonMissing only.
std::string trapMessage(ErrorTrap trap, std::string_view lastonPath);

// Exit status after the handler of a trap has run.
int trapExitStatus(ErrorTrap trap);

constexpr int kExitOk = 0;
constexpr int kExitBreak = 130;
constexpr int kExitHandlerFailed = 70;

}  // namespace briskole
