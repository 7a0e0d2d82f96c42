#pragma once
// The error traps: every failing operation throws Failure; the mode's top
// level catches it and runs the handler of the trap armed at that moment.

#include <string>
#include <string_view>

#include "base/failure.h"
#include "console/console.h"

namespace briskole {

enum class ErrorTrap { none, lastonMissing, settingsMissing, settingsCorrupt, outputPathBad };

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

// The handler common to all traps: clears the screen in light red and shows
// the trap's message on row 4, then sets grey. In plain mode the message
// goes to standard error as one line instead.
void runTrapHandler(Console& console, ErrorTrap trap, const std::string& lastonPath);

constexpr int kExitOk = 0;
constexpr int kExitBreak = 130;
constexpr int kExitHandlerFailed = 70;

}  // namespace briskole
