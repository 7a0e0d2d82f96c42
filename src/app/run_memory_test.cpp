// The program's operator new and delete (run_memory.cpp), linked into this
// test binary as into the program: GoogleTest itself runs on them here.

#include "app/run_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Block {
  std::size_t size;
  unsigned char* bytes;
};

// Every size around the edges of the size classes, and past the largest.
const std::vector<std::size_t> kSizes = {0,   1,   15,  16,  17,  31,   32,   33,   240,  255,  256,  257,
                                         511, 512, 513, 1023, 1024, 1025, 2047, 2048, 2049, 4095, 4096, 4097,
                                         8191, 8192, 8193, 65536, 140000};

// Each size several times, so that some of its blocks are cut side by side
// from an arena rather than all taken from what was freed before.
std::vector<Block> allocateAll() {
  std::vector<Block> blocks;
  blocks.reserve(8 * kSizes.size());
  for (int copy = 0; copy < 8; ++copy) {
    for (std::size_t size : kSizes) {
      auto* bytes = static_cast<unsigned char*>(::operator new(size));
      std::memset(bytes, static_cast<int>(blocks.size() + 1), size);
      blocks.push_back({size, bytes});
    }
  }
  return blocks;
}

TEST(RunMemory, BlocksAreAlignedDisjointAndKeepTheirBytes) {
  std::vector<Block> blocks = allocateAll();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE("size " + std::to_string(blocks[i].size));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i].bytes) % alignof(std::max_align_t), 0u);
    for (std::size_t b = 0; b < blocks[i].size; ++b) {
      if (blocks[i].bytes[b] != static_cast<unsigned char>(i + 1)) {
        ADD_FAILURE() << "byte " << b << " was overwritten by another block";
        break;
      }
    }
  }
  std::vector<Block> sorted = blocks;
  std::sort(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.bytes < b.bytes; });
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    EXPECT_LE(sorted[i - 1].bytes + std::max<std::size_t>(sorted[i - 1].size, 1), sorted[i].bytes);
  }
  for (const Block& block : blocks) ::operator delete(block.bytes);
}

TEST(RunMemory, AFreedBlockIsReusedForItsSize) {
#ifdef BRISKOLE_STANDARD_NEW
  GTEST_SKIP() << "this build keeps the standard operator new";
#endif
  // WATCH runs for months: each update's blocks must come back, not grow
  // the arenas.
  for (std::size_t size : {24u, 300u, 3000u}) {
    SCOPED_TRACE(size);
    void* first = ::operator new(size);
    ::operator delete(first);
    void* again = ::operator new(size);
    EXPECT_EQ(first, again);
    ::operator delete(again);
  }
  std::vector<void*> taken;
  for (int round = 0; round < 1000; ++round) {
    std::vector<Block> blocks = allocateAll();
    if (round == 0) {
      for (const Block& block : blocks) taken.push_back(block.bytes);
    } else {
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].size <= 4096) {
          EXPECT_EQ(blocks[i].bytes, taken[i]) << "size " << blocks[i].size;
        }
      }
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) ::operator delete(it->bytes);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(RunMemory, ArraysStringsAndNothrowNew) {
  std::unique_ptr<int[]> numbers(new int[1000]);
  for (int i = 0; i < 1000; ++i) numbers[i] = i;
  EXPECT_EQ(numbers[999], 999);
  std::string grown;
  for (int i = 0; i < 10000; ++i) grown += static_cast<char>('a' + i % 26);
  EXPECT_EQ(grown.size(), 10000u);
  EXPECT_EQ(grown[9999], 'a' + 9999 % 26);
  int* one = new (std::nothrow) int(7);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(*one, 7);
  delete one;
#ifndef BRISKOLE_STANDARD_NEW
  // More than any machine has, where adding the header would wrap (a
  // variable, so that the compiler does not see the size; a sanitizer
  // would end the test instead of failing).
  volatile std::size_t huge = SIZE_MAX - 8;
  EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
#endif
}

}  // namespace
