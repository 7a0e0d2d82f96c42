#pragma once
// Files that other programs of the board read and write at the same time
// (the message bases its tosser keeps): read and written at offsets, and
// guarded by the lock on their first byte by which those programs take
// turns. Each failure throws Failure naming the file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/files.h"

namespace briskole {

// Opens the existing regular file `path` (found by the case rule of
// openForReading) for reading and writing, without following a symbolic
// link at its last name. Returns false when there is no such file; any
// other error fails.
bool openForUpdate(const std::string& path, FileHandle& file);

// The file's size in bytes.
std::uint64_t fileSize(const FileHandle& file);

// Reads up to `size` bytes at `offset`, fewer only at the end of the file.
std::size_t readAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size);

// Writes all of `bytes` at `offset`; fails when any of them can not be.
void writeAt(const FileHandle& file, std::uint64_t offset, std::string_view bytes);

// Cuts the file back to `size` bytes.
void truncateTo(const FileHandle& file, std::uint64_t size);

// Takes the write lock on byte 0 of the file, the one the board's message
// programs take before they change a base, polling until `timeout` has
// passed. Returns false when another process still holds it then. The lock
// lasts until unlockFirstByte or until the file is closed.
bool lockFirstByte(const FileHandle& file, std::chrono::milliseconds timeout);
void unlockFirstByte(const FileHandle& file);

}  // namespace briskole
