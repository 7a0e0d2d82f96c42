#pragma once
// `briskole SERVICE INSTALL [DIR]`, `SERVICE REMOVE` and the service's own
// start, `SERVICE RUN DIR`: watch mode as a service of the system's service
// manager. Windows has one (service_win32.cpp); elsewhere the words are a
// run's command line like any other, and a systemd unit runs watch mode
// (service_posix.cpp).

#include <optional>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace briskole {

// The status of a service command that failed (the cause on standard error).
constexpr int kExitServiceFailed = 71;

// Runs the service command `args` and returns its exit status; nullopt
// when `args` are no service command.
std::optional<int> runServiceCommand(const std::vector<std::string>& args, TerminalIo& io);

// The lines of the help that name the service commands; empty where there
// are none.
std::string serviceHelp();

}  // namespace briskole
