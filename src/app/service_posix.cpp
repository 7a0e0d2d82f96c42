// No service manager here: watch mode runs under systemd with the unit in
// examples/briskole.service.

#include "app/service.h"

namespace briskole {

std::optional<int> runServiceCommand(const std::vector<std::string>&, TerminalIo&) { return std::nullopt; }

std::string serviceHelp() { return ""; }

}  // namespace briskole
