#include "app/dispatch.h"

#include <exception>
#include <new>

#include "app/error_trap.h"
#include "app/config_mode.h"
#include "app/run_mode.h"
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

bool selectsConfigMode(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  tail.remove_prefix(start);
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  std::string upper(tail);
  for (char& c : upper) c = upperCaseAscii(c);
  return upper == "CONFIG";
}

namespace {

// Runs the handler of the armed trap and returns its exit status.
int handleFailure(Console& console, const TrapState& traps, const std::string& cause) {
  runTrapHandler(console, traps, cause);
  // The screen never showed the message: standard error gets it, as in plain mode.
  if (!console.plain() && console.outputLost()) {
    std::vector<std::string> lines{trapMessage(traps.armed(), traps.lastonPath())};
    if (!cause.empty()) lines.push_back("briskole: " + cause);
    console.reportError(lines);
  }
  return trapExitStatus(traps.armed());
}

}  // namespace

int runProgram(const std::vector<std::string>& args, TerminalIo& io) {
  Console console(io);
  TrapState traps;
  try {
    int status = kExitOk;
    try {
      if (selectsConfigMode(commandTail(args))) {
        runConfigMode(console, traps);
      } else {
        runRunMode(console, traps);
      }
    } catch (const Failure& failure) {
      status = handleFailure(console, traps, failure.cause());
    } catch (const std::bad_alloc&) {
      status = handleFailure(console, traps, "out of memory");
    } catch (const std::exception& error) {
      status = handleFailure(console, traps, error.what());
    } catch (const Break&) {
      status = kExitBreak;
    }
    console.finish();
    // A run that lost only its screen still wrote its files: a status of its
    // own, so that a logoff script can tell it from a bulletin failure.
    if (console.outputLost()) {
      if (status == kExitOk) status = kExitConsoleLost;
      try {
        io.writeErr("briskole: " + console.lostCause() + "\n");
      } catch (const Failure&) {
        // Nowhere left to say it; the status tells.
      }
    }
    return status;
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
