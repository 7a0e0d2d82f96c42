#pragma once

#include <string>
#include <string_view>

#include "app/error_trap.h"
#include "config/settings.h"
#include "console/console.h"

namespace briskole {

// Shows the form, reads the four answers, checks the last-callers file and
// writes the settings.
void runConfigMode(Console& console, TrapState& traps);

// A directory ending in "/" gets "LASTON.DAT", any other text not ending in
// "DAT" (any case) gets "/LASTON.DAT"; a name ending in "DAT" stays.
std::string completeLastonPath(std::string_view text);

}  // namespace briskole
