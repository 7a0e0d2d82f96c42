// Memory for the program's own objects (operator new and delete), linked
// into the program only, not into its tests' library.
//
// A run makes a few hundred small strings and vectors and ends; the C
// library's allocator spends more on them (about 200 instructions for each
// new and delete, most blocks being carved fresh) than the rest of a run
// spends on its bulletins. Here a block of up to 8 KiB is taken from a
// list of freed blocks of its size class, or cut from a 128 KiB arena, and
// a freed block goes back to its list, so WATCH, which runs for months,
// reuses the same blocks from one update to the next. A larger block goes
// to malloc. Each block carries its class in the 16 bytes before it, which
// keeps the alignment new promises.
//
// The program is one thread on POSIX. On Windows and under a sanitizer the
// standard operators stay (run_memory.h).

#include "app/run_memory.h"

#ifndef BRISKOLE_STANDARD_NEW

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHeader = 16;
constexpr std::size_t kArena = 128 * 1024;
constexpr std::uint32_t kLarge = 0xffffffffu;

// Sizes 16 to 256 by 16, then 512, 1 KiB, 2 KiB, 4 KiB and 8 KiB (the
// terminal and a list of the sysop's art are of the last).
constexpr std::uint32_t kClasses = 22;
constexpr std::size_t kClassSize[kClasses] = {16,  16,  32,  48,  64,  80,  96,   112,  128,  144,  160,
                                              176, 192, 208, 224, 240, 256, 512, 1024, 2048, 4096, 8192};
constexpr std::size_t kLargest = 8192;

std::uint32_t classOf(std::size_t size) {
  if (size <= 256) return static_cast<std::uint32_t>((size + 15) / 16);
  if (size <= 512) return 17;
  if (size <= 1024) return 18;
  if (size <= 2048) return 19;
  if (size <= 4096) return 20;
  return 21;
}

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* freed[kClasses];
char* arenaNext = nullptr;
char* arenaEnd = nullptr;

// A block of class `sizeClass` from a new arena, the one before used up
// (what is left of it stays unused: at most 8 KiB of 128).
[[gnu::noinline]] void* cutFromNewArena(std::uint32_t sizeClass) {
  arenaNext = static_cast<char*>(std::malloc(kArena));
  if (!arenaNext) {
    arenaEnd = nullptr;
    throw std::bad_alloc();
  }
  arenaEnd = arenaNext + kArena;
  char* block = arenaNext;
  arenaNext += kHeader + kClassSize[sizeClass];
  *reinterpret_cast<std::uint32_t*>(block) = sizeClass;
  return block + kHeader;
}

// A block larger than the largest class, from malloc.
[[gnu::noinline]] void* takeLarge(std::size_t size) {
  if (size > SIZE_MAX - kHeader) throw std::bad_alloc();
  auto* block = static_cast<char*>(std::malloc(size + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::uint32_t*>(block) = kLarge;
  return block + kHeader;
}

// The calls to malloc are kept apart, so that the paths most blocks take
// need no registers saved.
void* take(std::size_t size) {
  if (size > kLargest) return takeLarge(size);
  std::uint32_t sizeClass = classOf(size);
  if (FreeBlock* block = freed[sizeClass]) {
    freed[sizeClass] = block->next;
    return block;
  }
  char* block = arenaNext;
  const std::size_t whole = kHeader + kClassSize[sizeClass];
  if (static_cast<std::size_t>(arenaEnd - block) < whole) return cutFromNewArena(sizeClass);
  arenaNext = block + whole;
  *reinterpret_cast<std::uint32_t*>(block) = sizeClass;
  return block + kHeader;
}

void give(void* memory) noexcept {
  if (!memory) return;
  char* block = static_cast<char*>(memory) - kHeader;
  std::uint32_t sizeClass = *reinterpret_cast<std::uint32_t*>(block);
  if (sizeClass == kLarge) {
    std::free(block);
    return;
  }
  auto* item = static_cast<FreeBlock*>(memory);
  item->next = freed[sizeClass];
  freed[sizeClass] = item;
}

}  // namespace

void* operator new(std::size_t size) { return take(size); }
void* operator new[](std::size_t size) { return take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return take(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return take(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { give(memory); }
void operator delete[](void* memory) noexcept { give(memory); }
void operator delete(void* memory, std::size_t) noexcept { give(memory); }
void operator delete[](void* memory, std::size_t) noexcept { give(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { give(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { give(memory); }

#endif
