#pragma once
// What the tests that trace the program (strace) need to know. A
// sanitizer's runtime makes system calls and writes of its own, and its leak
// checker does not work under ptrace: those tests are for the program as
// it ships.

#include <string>

#include "support/process.h"

namespace briskole::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Why strace can not trace the program here, or "" when it can.
inline std::string straceMissing() {
  if (kSanitized) return "built with a sanitizer, whose leak checker does not work under ptrace";
  if (briskoleCommand().size() > 1) return "strace traces programs of this machine only, not behind an emulator";
  ProcessResult r = runProcess({"strace", "-qq", "-o", "/dev/null", "true"}, {});
  if (r.status == 127) return "strace is not installed";
  if (r.status != 0) return "strace is installed but can not trace here: " + r.err;
  return "";
}

}  // namespace briskole::testing
