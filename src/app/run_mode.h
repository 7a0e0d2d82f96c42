#pragma once

#include "app/error_trap.h"
#include "console/console.h"

namespace briskole {

// Reads the settings and the last caller and writes the three bulletins,
// reporting each step on the console. Failures throw with the stage's trap armed.
void runRunMode(Console& console, TrapState& traps);

}  // namespace briskole
