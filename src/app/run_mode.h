#pragma once

#include <string>
#include <vector>

#include "app/error_trap.h"
#include "console/console.h"

namespace briskole {

// Reads the settings and the last caller and writes the three bulletins,
// reporting each step on the console. Failures throw with the stage's trap
// armed. Lines for standard error that must not spoil the screen (a
// last-callers file that was created) are added to `notices` for the caller
// to write after the screen's last refresh.
void runRunMode(Console& console, TrapState& traps, std::vector<std::string>& notices);

}  // namespace briskole
