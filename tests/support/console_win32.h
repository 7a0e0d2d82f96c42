#pragma once
// The console's control events, sent to the test process itself.

#include <windows.h>

namespace briskole::testing {

// Sends `event` (CTRL_C_EVENT or CTRL_BREAK_EVENT) to every process on this
// process's console, making one when it has none; false when no console can
// be had or the event can not be sent (wine refuses to send one to its own
// process). Standard handles stay where they were.
bool sendConsoleEvent(DWORD event);

}  // namespace briskole::testing
