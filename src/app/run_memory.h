#pragma once
// Whether the program has its own operator new and delete (run_memory.cpp):
// not on Windows, whose service handler runs in a thread of its own, nor
// under a sanitizer, which must see every allocation.

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define BRISKOLE_STANDARD_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
#define BRISKOLE_STANDARD_NEW 1
#endif
