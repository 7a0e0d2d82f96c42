#include "app/dispatch.h"

#include <exception>
#include <new>

#include "app/error_trap.h"
#include "app/config_mode.h"
#include "app/run_mode.h"
#include "app/watch_mode.h"
#include "console/console.h"
#include "base/ascii.h"

namespace briskole {
std::string commandTail(const std::vector<std::string>& args) {
  std::string tail;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  return tail;
}

namespace {

// Leading blanks removed, cut at the first CR or NUL, a-z upper-cased.
std::string normalisedTail(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  tail.remove_prefix(start);
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  std::string upper(tail);
  for (char& c : upper) c = upperCaseAscii(c);
  return upper;
}

}  // namespace

bool selectsConfigMode(std::string_view tail) { return normalisedTail(tail) == "CONFIG"; }

bool selectsWatchMode(std::string_view tail) { return normalisedTail(tail) == "WATCH"; }

int runProgram(const std::vector<std::string>& args, TerminalIo& io) {
  // Watch mode writes plain lines, in a terminal too, and has no screen.
  if (selectsWatchMode(commandTail(args))) return runWatchMode(io);
  Console console(io);
  TrapState traps;
  try {
    try {
      if (selectsConfigMode(commandTail(args))) {
        runConfigMode(console, traps);
      } else {
        runRunMode(console, traps);
      }
      console.refresh();
      return kExitOk;
    } catch (const Failure& failure) {
      runTrapHandler(console, traps, failure.cause());
      return trapExitStatus(traps.armed());
    } catch (const std::bad_alloc&) {
      runTrapHandler(console, traps, "out of memory");
      return trapExitStatus(traps.armed());
    } catch (const std::exception& error) {
      runTrapHandler(console, traps, error.what());
      return trapExitStatus(traps.armed());
    } catch (const Break&) {
      console.refresh();
      return kExitBreak;
    }
  } catch (const std::exception& failure) {
    try {
      io.writeErr(std::string("briskole: ") + failure.what() + "\n");
    } catch (const std::exception&) {
    }
    return kExitHandlerFailed;
  } catch (const Break&) {
    return kExitBreak;
  }
}

}  // namespace briskole
