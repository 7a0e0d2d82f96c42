#pragma once
// File-system operations of the program. Each failure throws Failure (see
// failure.h) naming the file and the system's reason; nothing is retried.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace briskole {

// An open file descriptor that is closed on destruction when still open.
class FileHandle {
 public:
  FileHandle() = default;
  // `path` names the file in the causes of failures.
  FileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Reads up to `size` bytes, fewer only at the end of the file.
  std::size_t readUpTo(char* buffer, std::size_t size);
  // Takes the exclusive lock on the open file, waiting up to `timeout` while
  // another process holds it; the lock lasts until the file is closed.
  // Returns false when the other process still holds it then.
  bool lockExclusive(std::chrono::milliseconds timeout);
  // Closes and checks the result.
  void close();

 private:
  int fd_ = -1;
  std::string path_;
};

// The directory part of `path` ("." when it has none) and its last name.
void splitPath(const std::string& path, std::string& dir, std::string& name);

enum class LookupResult { opened, missing, noDirectory };

// Opens `path` for reading, without blocking and without taking it as the
// controlling terminal. When no file has that exact name, a file in the
// same directory whose name differs only in the case of a-z is opened
// instead (the first such name in byte order). `missing` means the directory
// exists but holds no such file; `noDirectory` that the directory is not
// there. What is opened must be a regular file: a directory, FIFO, device or
// socket fails at once, as does any other error.
LookupResult openForReading(const std::string& path, FileHandle& file);

// Never returns: fails `operation` on `path`, which `result` (missing or
// noDirectory) says is not there, in the words the system uses for it.
[[noreturn]] void failLookup(const std::string& path, const std::string& operation, LookupResult result);

// The name under which an existing file is found by the case rule above, or
// `path` itself when there is none.
std::string existingNameOrSelf(const std::string& path);

// Creates `path` as an empty file. Returns false, changing nothing, when
// something of that name already exists; any other error fails.
bool createEmptyFile(const std::string& path);

// Replaces `target` with `bytes` atomically: a temporary file with an
// unguessable name in the same directory is written, closed and renamed over
// it. Returns false, touching nothing, when the file already holds exactly
// these bytes. On failure the previous file stays as it was and the
// temporary file is removed. A symbolic link is followed only when it
// belongs to the user running the program or to root; along a chain, the
// first link of anyone else is itself replaced by the new file. A replaced
// regular file keeps its permission bits (never set-user-ID, set-group-ID
// or sticky) and, where the user may set it, its group; a new file gets
// 0666 less the umask. The interrupt, terminate, hang-up and quit signals
// are held back from the temporary file to the rename.
bool replaceFile(const std::string& target, std::string_view bytes);

// Writes all of `bytes` to `fd`, retrying partial writes and EINTR.
// Returns false with errno set when the write fails.
bool writeAll(int fd, std::string_view bytes);

}  // namespace briskole
