#pragma once
// Start-up: the choice of mode from the command line, and the top level of
// each mode, where a failure meets the handler of the armed trap.

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace briskole {

// The program's arguments joined with single blanks.
std::string commandTail(const std::vector<std::string>& args);

// True when the normalised tail is exactly "CONFIG": leading blanks removed,
// cut at the first CR or NUL, a-z upper-cased.
bool selectsConfigMode(std::string_view tail);

// True when the tail, normalised the same way, is exactly "WATCH".
bool selectsWatchMode(std::string_view tail);

// Reads the options, runs the chosen mode and returns the exit status.
int runProgram(const std::vector<std::string>& args, TerminalIo& io);

}  // namespace briskole
