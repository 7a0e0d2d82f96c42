#pragma once

#include "base/watcher.h"
#include "console/terminal.h"

namespace briskole {

// `briskole WATCH`: brings the bulletins up to date at once and again after
// every change of the last-callers file or of briskole.cfg, logging a line
// for each update that wrote something and for each failure, until SIGTERM
// or SIGINT. SIGHUP reads the settings again and updates. Returns the exit
// status: 0 when stopped, a trap's status when briskole.cfg can not be
// read at the start, 70 when it can not watch or log.
int runWatchMode(TerminalIo& io, const WatchTimes& times = {});

}  // namespace briskole
