#pragma once
// briskole CHECK: looks at everything a run would use, in the current
// directory, and changes nothing: it writes, creates, locks and renames
// nothing, and never creates a missing last-callers file.

#include <string>
#include <vector>

#include "console/terminal.h"

namespace briskole {

struct CheckLine {
  bool ok = true;
  std::string text;  // what was checked and what was found; on a failure the cause and its fix
};

// The checks of the board in the current directory, in order. Caller texts
// are shown harmless (control bytes and the BBS's codes as "?").
std::vector<CheckLine> checkBoard();

// "ok   <text>" or "FAIL <text>", the word coloured when `colour`; UTF-8.
std::string checkLineText(const CheckLine& line, bool colour);

// Writes one line a check to standard output, coloured in a terminal, and
// returns 0 when every check is ok, 1 otherwise. `quiet` (-q) writes only
// the FAIL lines, to standard error: a unit's ExecStartPre= puts them in
// its journal.
int runCheckMode(TerminalIo& io, bool quiet = false);

}  // namespace briskole
