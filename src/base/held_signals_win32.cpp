// Holding back on Windows: the console's Ctrl-C, Ctrl-Break and close
// events reach a control handler on a thread of their own. While a hold
// lasts, that handler waits for it to end and then passes the event on to
// the handlers before it (the program's own, or the system's, which ends
// the process), so the event is acted on after the last move.

#include "base/held_signals.h"

#include <windows.h>

#include "base/failure.h"
#include "base/files_win32.h"

namespace briskole {
namespace {

// The handler thread and the program's thread share these.
struct HoldState {
  CRITICAL_SECTION lock;
  int depth = 0;
  // Set while no hold lasts; the handler waits for it.
  HANDLE released = nullptr;
  bool handlerInstalled = false;

  HoldState() { InitializeCriticalSection(&lock); }
};

HoldState& state() {
  static HoldState held;
  return held;
}

BOOL WINAPI waitForTheHold(DWORD event) {
  (void)event;
  HoldState& s = state();
  EnterCriticalSection(&s.lock);
  HANDLE released = s.depth > 0 ? s.released : nullptr;
  LeaveCriticalSection(&s.lock);
  // For a close, logoff or shutdown the system ends the process once the
  // handlers return (or after a few seconds): the wait is what holds it.
  if (released != nullptr) WaitForSingleObject(released, INFINITE);
  return FALSE;
}

}  // namespace

HeldSignals::HeldSignals(std::string_view file) {
  HoldState& s = state();
  EnterCriticalSection(&s.lock);
  if (s.released == nullptr) s.released = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // Installed at the first hold, so that it comes before every handler the
  // program had by then.
  bool ready = s.released != nullptr && (s.handlerInstalled || SetConsoleCtrlHandler(waitForTheHold, TRUE));
  DWORD error = GetLastError();
  if (ready) {
    s.handlerInstalled = true;
    if (s.depth++ == 0) ResetEvent(s.released);
  }
  LeaveCriticalSection(&s.lock);
  if (!ready) failWin32(std::string(file), "hold back Ctrl-C while writing", error);
}

HeldSignals::~HeldSignals() {
  if (held_) release();
}

void HeldSignals::release() {
  if (!held_) return;
  held_ = false;
  HoldState& s = state();
  EnterCriticalSection(&s.lock);
  if (--s.depth == 0) SetEvent(s.released);
  LeaveCriticalSection(&s.lock);
}

}  // namespace briskole
