#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/error_trap.h"
#include "base/platform.h"
#include "config/settings.h"
#include "console/console.h"

namespace briskole {

// Shows the form, reads the four answers, checks the last-callers file and
// writes the settings. Lines for standard error after the screen's last
// refresh (a bulletin or list directory that is not there yet, piped
// answers that ended too soon) are added to `notices`.
void runConfigMode(Console& console, TrapState& traps, std::vector<std::string>& notices);

// The directories of the board's files (the bulletins, and those that
// `ownLines`, the lines after the four settings, name) that are not there,
// each once.
std::vector<std::string> missingOutputDirectories(const std::string& bulletinBase, std::string_view ownLines);

// A directory ending in a separator gets "LASTON.DAT", any other text not
// ending in "DAT" (any case) gets the separator and "LASTON.DAT"; a name
// ending in "DAT" stays. With DOS paths a completed path is upper-cased.
std::string completeLastonPath(std::string_view text, const PathStyle& style = kPathStyle);

}  // namespace briskole
