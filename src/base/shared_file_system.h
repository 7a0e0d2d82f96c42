#pragma once
// The system part of the shared files' lock: one try, no waiting. The
// policy (how long to poll) is in shared_file.cpp. For shared_file*.cpp only.

#include "base/files.h"

namespace briskole {

// True when the write lock on byte 0 was taken; false when another process
// holds it. Any other error fails.
bool tryLockFirstByte(const FileHandle& file);

}  // namespace briskole
