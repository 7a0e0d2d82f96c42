#pragma once
// The error traps: every failing operation throws Failure; the mode's top
// level catches it and runs the handler of the trap armed at that moment.

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "console/console.h"

namespace briskole {

enum class ErrorTrap {
  none,
  lastonMissing,
  settingsUnwritable,
  settingsMissing,
  settingsCorrupt,
  outputPathBad,
};

// Holds the armed trap; one per program run, so a test can make several.
class TrapState {
 public:
  void armTrap(ErrorTrap trap) { armed_ = trap; }
  // lastonMissing shows the last-callers path as it stands when the failure
  // happens: configuration mode arms it again each time the path changes.
  void armTrap(ErrorTrap trap, std::string lastonPath) {
    armed_ = trap;
    lastonPath_ = std::move(lastonPath);
  }
  ErrorTrap armed() const { return armed_; }
  const std::string& lastonPath() const { return lastonPath_; }

 private:
  ErrorTrap armed_ = ErrorTrap::none;
  std::string lastonPath_;
};

// The message line of a trap as the handler prints it: each piece is
// printed by itself (one that does not fit in the rest of the row starts on
// the next), and the line ends after the last. Only lastonMissing has two:
// the path as it stands, then " doesn't seem to exist!!!!".
std::vector<std::string> trapMessagePieces(ErrorTrap trap, std::string_view lastonPath);

// The pieces as one line.
std::string trapMessage(ErrorTrap trap, std::string_view lastonPath);

// Exit status after the handler of a trap has run.
int trapExitStatus(ErrorTrap trap);

// The handler common to all traps: clears the screen in light red, shows
// the trap's message on row 4 and the cause of the failure on the row
// after it, then sets grey. In plain mode both go to standard error as two
// lines, the cause as "briskole: <cause>".
void runTrapHandler(Console& console, const TrapState& traps, const std::string& cause);

constexpr int kExitOk = 0;
constexpr int kExitHandlerFailed = 70;
constexpr int kExitConsoleLost = 74;
constexpr int kExitBreak = 130;

}  // namespace briskole
