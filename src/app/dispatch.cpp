#include "app/dispatch.h"

#include <exception>
#include <optional>
#include <new>

#include "app/check_mode.h"
#include "app/command_line.h"
#include "app/error_trap.h"
#include "app/config_mode.h"
#include "app/run_mode.h"
#include "app/service.h"
#include "app/show_mode.h"
#include "app/watch_mode.h"
#include "console/console.h"
#include "console/quiet_terminal.h"
#include "base/cp437.h"
#include "base/version.h"
#include "base/ascii.h"
#include "base/platform.h"
#include "base/text_charset.h"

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

// The normalised tails that choose a mode other than a run.
constexpr std::string_view kConfigTail = "CONFIG";
constexpr std::string_view kWatchTail = "WATCH";
constexpr std::string_view kCheckTail = "CHECK";

}  // namespace

bool selectsConfigMode(std::string_view tail) { return normalisedTail(tail) == kConfigTail; }

bool selectsWatchMode(std::string_view tail) { return normalisedTail(tail) == kWatchTail; }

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

int runChosenMode(bool configMode, TerminalIo& io, Charset charset, std::vector<std::string>& notices) {
  Console console(io);
  console.useCharset(charset);
  TrapState traps;
  try {
    int status = kExitOk;
    try {
      if (configMode) {
        runConfigMode(console, traps, notices);
      } else {
        runRunMode(console, traps, notices);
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
        io.writeErr("briskole: " + console.lostCause() + std::string(kLineEnd));
      } catch (const Failure&) {
        // Nowhere left to say it; the status tells.
      }
    }
    return status;
  } catch (const std::exception& failure) {
    try {
      io.writeErr(std::string("briskole: ") + failure.what() + std::string(kLineEnd));
    } catch (const std::exception&) {
    }
    return kExitHandlerFailed;
  } catch (const Break&) {
    return kExitBreak;
  }
}

}  // namespace

int runProgram(const std::vector<std::string>& args, TerminalIo& terminal) {
  CommandLine line = parseCommandLine(args);
  try {
    switch (line.ask) {
      case CommandLine::Ask::badOption:
        terminal.writeErr(plainLines("briskole: unknown option \"" + line.badOption + "\"\n" + usageText()));
        return kExitUsage;
      case CommandLine::Ask::help: terminal.writeOut(plainLines(usageText())); return kExitOk;
      case CommandLine::Ask::version:
        terminal.writeOut(plainLines(versionText()));
        return kExitOk;
      case CommandLine::Ask::mode: break;
    }
  } catch (const Failure&) {
    return kExitConsoleLost;
  }
  // Configuration mode is a dialogue: it is shown, quiet or not.
  QuietTerminal quiet(terminal);
  // The mode the command tail chooses, normalised once for every choice.
  const std::string mode = normalisedTail(commandTail(line.words));
  const bool configMode = mode == kConfigTail;
  TerminalIo& io = line.quiet && !configMode ? quiet : terminal;
  if (line.html && !selectsShowMode(line.words)) {
    try {
      io.writeErr(plainLines("briskole: --html goes with SHOW: briskole SHOW --html [FILE]\n"));
    } catch (const Failure&) {
    }
    return kExitUsage;
  }
  if (std::optional<int> status = runServiceCommand(line.words, io)) return *status;
  // Watch mode writes plain lines, in a terminal too, and has no screen.
  if (mode == kWatchTail) return runWatchMode(io);
  if (mode == kCheckTail) return runCheckMode(io, line.quiet);
  Charset charset = Charset::utf8;
  try {
    charset = charsetFromEnvironment();
  } catch (const Failure& failure) {
    try {
      io.writeErr("briskole: " + failure.cause() + std::string(kLineEnd));
    } catch (const Failure&) {
    }
    return kExitUsage;
  }
  if (selectsShowMode(line.words)) return runShowMode(line.words, io, charset, line.html);
  std::vector<std::string> notices;
  int status = runChosenMode(configMode, io, charset, notices);
  // After the screen's last refresh, so that a notice never lands in the
  // middle of the drawn screen. A notice that can not be written changes
  // nothing about the run.
  for (const std::string& notice : notices) {
    try {
      io.writeErr(encodeText("briskole: " + notice, charset) + std::string(kLineEnd));
    } catch (const std::exception&) {
    }
  }
  return status;
}

}  // namespace briskole
