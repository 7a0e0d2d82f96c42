#pragma once

#include <string>
#include <string_view>

#include "app/error_trap.h"
#include "base/platform.h"
#include "config/settings.h"
#include "console/console.h"

namespace briskole {

// Shows the form, reads the four answers, checks the last-callers file and
// writes the settings.
void runConfigMode(Console& console, TrapState& traps);

// A directory ending in a separator gets "LASTON.DAT", any other text not
// ending in "DAT" (any case) gets the separator and "LASTON.DAT"; a name
// ending in "DAT" stays. With DOS paths a completed path is upper-cased.
std::string completeLastonPath(std::string_view text, const PathStyle& style = kPathStyle);

}  // namespace briskole
