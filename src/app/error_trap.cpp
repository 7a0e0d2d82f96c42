#include "app/error_trap.h"

namespace briskole {

std::string trapMessage(ErrorTrap trap, std::string_view lastonPath) {
  switch (trap) {
    case ErrorTrap::lastonMissing:
      {
      std::string message(lastonPath);
      message += " doesn't seem to exist!!!!";
      return message;
    }
    case ErrorTrap::settingsMissing:
      return "Can't find BRISKOLE.CFG in the current directory!";
    case ErrorTrap::settingsCorrupt:
      return "Please run BRISKOLE CONFIG, you config file is corrupt/old";
    case ErrorTrap::outputPathBad:
      return "Can't find the path to your output files....";
    case ErrorTrap::none:
      break;
  }
  return "Unexpected failure";
}

int trapExitStatus(ErrorTrap trap) {
  switch (trap) {
    case ErrorTrap::lastonMissing: return 1;
    case ErrorTrap::settingsMissing: return 2;
    case ErrorTrap::settingsCorrupt: return 3;
    case ErrorTrap::outputPathBad: return 4;
    case ErrorTrap::none: break;
  }
  return kExitHandlerFailed;
}

void runTrapHandler(Console& console, ErrorTrap trap, const std::string& lastonPath) {
  auto line = [&](std::string_view text, bool endLine) {
    if (console.plain()) {
      console.model().print(text, endLine);
    } else {
      console.print(text, endLine);
    }
  };
  console.setColour(12, 0);
  console.clearScreen();
  for (int i = 0; i < 3; ++i) line("", true);
  if (trap == ErrorTrap::lastonMissing) {
    line(lastonPath, false);
    line(" doesn't seem to exist!!!!", true);
  } else {
    line(trapMessage(trap, lastonPath), true);
  }
  for (int i = 0; i < 3; ++i) line("", true);
  console.setColour(7);
  console.reportError(trapMessage(trap, lastonPath));
}

}  // namespace briskole
