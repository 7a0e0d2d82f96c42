#pragma once
// The log of the Windows service, for its tests.

#include <cstdint>
#include <memory>

#include "console/terminal.h"

namespace briskole {

// A service has no console: watch mode's lines are appended to briskole.log
// in the current directory (the board's). Once a line would take it past
// `limit` bytes, it becomes briskole.1.log (in place of an older one) and a
// new briskole.log is begun. A line that can not be written fails.
inline constexpr std::uint64_t kServiceLogLimit = 1024 * 1024;
std::unique_ptr<TerminalIo> makeServiceLog(std::uint64_t limit = kServiceLogLimit);

}  // namespace briskole
