#pragma once
// briskole CHECK: the plan of a run of the board in the current directory,
// without its commit, one line a step. It writes, creates and renames
// nothing, never creates a missing file, and tries the board's lock once
// instead of waiting for it; so it fails exactly where a run's plan would.

#include <string>
#include <vector>

#include "app/error_trap.h"
#include "console/terminal.h"

namespace briskole {

struct CheckLine {
  // ok: what a step found; warn: what a run would tell on standard error,
  // or a doubt, neither of which stops a run; fail: the failure that would
  // stop it, which ends the check.
  enum class Kind { ok, warn, fail };
  Kind kind = Kind::ok;
  std::string text;  // what was checked and what was found; on a failure the cause and its fix
  // On a failure, the trap a run would meet it under: its message and its
  // exit status.
  ErrorTrap trap = ErrorTrap::none;
};

// The steps of the board in the current directory, in the order of a run,
// up to the first failure. Caller texts are shown harmless (control bytes
// and the BBS's codes as "?").
std::vector<CheckLine> checkBoard();

// "ok   <text>", "warn <text>" or "FAIL <text>", the word coloured when
// `colour`; UTF-8.
std::string checkLineText(const CheckLine& line, bool colour);

// Writes one line a step to standard output, coloured in a terminal, and
// returns 0 when a run's plan would succeed, 1 otherwise. `quiet` (-q)
// writes only the warn and FAIL lines, to standard error: a unit's
// ExecStartPre= puts them in its journal.
int runCheckMode(TerminalIo& io, bool quiet = false);

}  // namespace briskole
