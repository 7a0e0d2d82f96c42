#pragma once
// The lines watch mode writes, one for each thing that happens: plain
// UTF-8 text that starts with the local time, in a terminal too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/error_trap.h"
#include "base/calendar.h"
#include "caller/caller_fields.h"

namespace briskole {

// "2026-12-22 21:34:05".
std::string logTime(const WallTime& local);

// logTime of this moment in the local time zone.
std::string logTimeNow();

// The number with a comma between groups of three digits: "-12,345".
std::string withThousands(std::int32_t number);

// "<time> BRISKOLE v1.20 watching <file>, <file>".
std::string startLine(std::string_view time, const std::vector<std::string>& files);

// "<time> reading briskole.cfg again (SIGHUP)".
std::string reloadLine(std::string_view time);

// "<time> BRISKOLE v1.20 stopped": the update under way, if any, is done.
std::string stopLine(std::string_view time);

// "<time> BRISKOLE v1.20 not started (...)": the service's checks found a
// board that can not work, told on the line before.
std::string notStartedLine(std::string_view time);

// "<time> watching <file>, <file>": the files watched from now on.
std::string watchingLine(std::string_view time, const std::vector<std::string>& files);

// "<time> <caller>, caller <number>: wrote <name>, <name>", with the names
// of the bulletins' files. The caller's name is shown as the bulletins
// show it (control bytes as "?").
std::string updateLine(std::string_view time, const CallerFields& fields, const std::vector<std::string>& written);

// "<time> <trap's message> (<cause>)".
std::string failureLine(std::string_view time, ErrorTrap trap, std::string_view cause);

}  // namespace briskole
