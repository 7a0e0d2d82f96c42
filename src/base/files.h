#pragma once
// File-system operations of the program. Each failure throws Failure (see
// failure.h) naming the file and the system's reason; nothing is retried.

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
  // Closes and checks the result.
  void close();

 private:
  int fd_ = -1;
  std::string path_;
};

enum class LookupResult { opened, missing, noDirectory };

// Opens `path` for reading. When no file has that exact name, a file in the
// same directory whose name differs only in the case of a-z is opened
// instead (the first such name in byte order). `missing` means the directory
// exists but holds no such file; `noDirectory` that the directory is not
// there. Any other error fails.
LookupResult openForReading(const std::string& path, FileHandle& file);

// The name under which an existing file is found by the case rule above, or
// `path` itself when there is none.
std::string existingNameOrSelf(const std::string& path);

// Creates `path` as an empty file; fails when it can not be created.
void createEmptyFile(const std::string& path);

// Replaces `target` with `bytes` atomically: a temporary file in the same
// directory is written, closed and renamed over it. On failure the previous
// file stays as it was and the temporary file is removed. A symbolic link is
// followed and the file it points to is replaced; an existing file's
// permission bits are kept.
void replaceFile(const std::string& target, std::string_view bytes);

// Writes all of `bytes` to `fd`, retrying partial writes and EINTR.
// Returns false with errno set when the write fails.
bool writeAll(int fd, std::string_view bytes);

}  // namespace briskole
