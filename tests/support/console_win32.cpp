#include "support/console_win32.h"

namespace briskole::testing {
namespace {

bool haveConsole() {
  static const bool ready = [] {
    if (GetConsoleWindow() != nullptr) return true;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    // A process may be on a console without a window (wine's, with no
    // terminal): it gets one of its own.
    bool made = AllocConsole() != 0 || (FreeConsole() && AllocConsole());
    // The test's output goes on to where ctest reads it.
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    return made;
  }();
  return ready;
}

}  // namespace

bool sendConsoleEvent(DWORD event) { return haveConsole() && GenerateConsoleCtrlEvent(event, 0) != 0; }

}  // namespace briskole::testing
