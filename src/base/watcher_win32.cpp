#include "base/watcher.h"

#include "base/failure.h"

namespace briskole {

struct Watcher::State {};

Watcher::Watcher(WatchTimes) { fail("", "watch for changes", "watching is not built for Windows"); }

Watcher::~Watcher() = default;

void Watcher::watch(const std::vector<std::string>&) {}

WatchWake Watcher::wait(std::chrono::milliseconds) { return {}; }

}  // namespace briskole
