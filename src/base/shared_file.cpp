#include "base/shared_file.h"

#include <algorithm>
#include <thread>

#include "base/shared_file_system.h"

namespace briskole {

bool lockFirstByte(const FileHandle& file, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  // Polled, as the settings lock is: the message programs hold this lock
  // for milliseconds, so short pauses keep the turns quick.
  std::chrono::microseconds pause(1000);
  for (;;) {
    if (tryLockFirstByte(file)) return true;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

}  // namespace briskole
