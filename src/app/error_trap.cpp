/*
 * Maps the armed trap to its message and exit status, and shows the message with the cause of the
 * failure. The top level in dispatch.cpp calls runTrapHandler first and trapExitStatus after it,
 * both for the trap armed when the failure was caught.
 */
#include "app/error_trap.h"

namespace briskole {

std::vector<std::string> trapMessagePieces(ErrorTrap trap, std::string_view lastonPath) {
  switch (trap) {
    case ErrorTrap::lastonMissing: return {std::string(lastonPath), " doesn't seem to exist!!!!"};
    case ErrorTrap::settingsUnwritable: return {"Can't write BRISKOLE.CFG in the current directory!"};
    case ErrorTrap::settingsMissing: return {"Can't find BRISKOLE.CFG in the current directory!"};
    case ErrorTrap::settingsCorrupt: return {"Please run BRISKOLE CONFIG, you config file is corrupt/old"};
    case ErrorTrap::outputPathBad: return {"Can't find the path to your output files...."};
    case ErrorTrap::none: break;
  }
  // Reached for ErrorTrap::none, when something failed before a trap was armed.
  return {"Unexpected failure"};
}

// The blank between path and text belongs to the second piece, so the pieces join without a
// separator.
std::string trapMessage(ErrorTrap trap, std::string_view lastonPath) {
  std::string line;
  for (const std::string& piece : trapMessagePieces(trap, lastonPath)) line += piece;
  return line;
}

int trapExitStatus(ErrorTrap trap) {
  switch (trap) {
    case ErrorTrap::lastonMissing: return 1;
    case ErrorTrap::settingsMissing: return 2;
    case ErrorTrap::settingsCorrupt: return 3;
    case ErrorTrap::outputPathBad: return 4;
    case ErrorTrap::settingsUnwritable: return 5;
    case ErrorTrap::none: break;
  }
  // An unarmed trap shares status 70 with a failure inside the handler itself.
  return kExitHandlerFailed;
}

void runTrapHandler(Console& console, const TrapState& traps, const std::string& cause) {
  if (console.plain()) {
    std::vector<std::string> lines{trapMessage(traps.armed(), traps.lastonPath())};
    if (!cause.empty()) lines.push_back("briskole: " + cause);
    console.reportError(lines);
    return;
  }
  console.setColour(12, 0);
  console.clearScreen();
  for (int i = 0; i < 3; ++i) console.print("");
  std::vector<std::string> pieces = trapMessagePieces(traps.armed(), traps.lastonPath());
  // Only the last piece ends the line: for lastonMissing the path is printed with false and the
  // text after it with true.
  for (std::size_t i = 0; i < pieces.size(); ++i) console.print(pieces[i], i + 1 == pieces.size());
  if (!cause.empty()) console.print(cause);
  for (int i = 0; i < 3; ++i) console.print("");
  console.setColour(7);
  console.refresh();
}

}  // namespace briskole
