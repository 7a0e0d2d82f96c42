/*
 * Does the shared files' input and output with positioned calls, so the descriptor's own offset is
 * neither used nor moved. openForUpdate hands out the handle that the other functions work on, and
 * tryLockFirstByte is the single try that lockFirstByte repeats. An absent file and a lock held
 * elsewhere come back as false rather than as a failure.
 */
#include "base/shared_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/failure.h"
#include "base/shared_file_system.h"

namespace briskole {
bool openForUpdate(const std::string& path, FileHandle& file) {
  std::string name = existingNameOrSelf(path);
  // O_NOFOLLOW: a link planted at the base's name must not turn a post into
  // a write to some other file. O_NONBLOCK keeps a FIFO from waiting.
  int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    if (errno == ELOOP) fail(name, "open", "a symbolic link; the message base is written only through its own name");
    failSystem(name, "open", errno);
  }
  FileHandle handle(fd, name);
  struct stat info {};
  // Asked of the open descriptor, not of the name, so the answer is about the very file that will
  // be written.
  if (::fstat(fd, &info) != 0) failSystem(name, "look at", errno);
  if (!S_ISREG(info.st_mode)) fail(name, "open", S_ISDIR(info.st_mode) ? "a directory" : "not a regular file");
  // Assigned only after the checks: a refused name leaves the caller's `file` as it was.
  file = std::move(handle);
  return true;
}

std::uint64_t fileSize(const FileHandle& file) {
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) failSystem(file.path(), "look at", errno);
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t readAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    // pread may give less than asked. If 300 of 1000 bytes arrive, the next turn asks for 700 at
    // offset + 300.
    ssize_t n = ::pread(file.fd(), buffer + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      failSystem(file.path(), "read", errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void writeAt(const FileHandle& file, std::uint64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(file.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      failSystem(file.path(), "write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

void truncateTo(const FileHandle& file, std::uint64_t size) {
  while (::ftruncate(file.fd(), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) failSystem(file.path(), "truncate", errno);
  }
}

// fcntl locks belong to the process: they do not keep two handles of this program apart, and
// closing any descriptor of the file drops them.
bool tryLockFirstByte(const FileHandle& file) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  if (::fcntl(file.fd(), F_SETLK, &lock) == 0) return true;
  // POSIX lets a system report a held lock as either EACCES or EAGAIN. An interrupted call counts
  // as a failed try, which lockFirstByte repeats while time is left.
  if (errno != EACCES && errno != EAGAIN && errno != EINTR) failSystem(file.path(), "lock", errno);
  return false;
}

void unlockFirstByte(const FileHandle& file) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  if (::fcntl(file.fd(), F_SETLK, &lock) != 0) failSystem(file.path(), "unlock", errno);
}

}  // namespace briskole
