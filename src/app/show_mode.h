#pragma once
// `briskole SHOW [--html] [FILE]`: a display file shown as a caller's BBS terminal
// would show it, to see a bulletin before the callers do.

#include <string>
#include <vector>

#include "app/command_line.h"
#include "base/text_charset.h"
#include "console/terminal.h"

namespace briskole {

inline constexpr int kExitNoInput = 66;  // nothing to show could be read

// True when the first argument is SHOW (in any a-z case).
bool selectsShowMode(const std::vector<std::string>& args);

// Plays FILE (args[1]), or without one the .ans bulletin that briskole.cfg
// names, on the 80x25 screen: on a terminal pausing at each %PA and at the
// end until a key, otherwise printing the final screen as 25 lines of text;
// so too on a terminal smaller than 80x25, with a notice on standard error
// naming its size. Text goes out in `charset`. With `html`, the final
// screen goes to standard output as a web page of its own instead, terminal
// or not. Returns the exit status.
int runShowMode(const std::vector<std::string>& args, TerminalIo& io, Charset charset = Charset::utf8,
                bool html = false);

}  // namespace briskole
