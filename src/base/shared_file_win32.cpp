// The shared files on Windows: positioned ReadFile and WriteFile, and the
// lock on byte 0 by LockFileEx, as the board's Windows message programs
// take it.

#include "base/shared_file.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

#include "base/failure.h"
#include "base/files_win32.h"
#include "base/shared_file_system.h"

namespace briskole {
namespace {

// Other programs may keep the file open, write it, rename it or delete it while this handle lives;
// turns are taken by the byte lock instead.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The descriptor in `file` goes on owning the returned handle, so callers must not close it.
HANDLE osHandle(const FileHandle& file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file.fd())); }

// Splits the offset into the two 32-bit halves OVERLAPPED holds: 0x100000005 becomes OffsetHigh 1
// and Offset 5. The file is opened without FILE_FLAG_OVERLAPPED, so reads and writes still wait
// until they are done; the structure only carries the position.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

}  // namespace

bool openForUpdate(const std::string& path, FileHandle& file) {
  std::string name = existingNameOrSelf(path);
  // FILE_FLAG_OPEN_REPARSE_POINT: a link planted at the base's name is
  // opened as itself and refused below, never followed.
  HANDLE handle = CreateFileW(widePath(name, "open").c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return false;
    failWin32(name, "open", error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  // The order matters: the second test fills `info` before the third reads it.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    // Nothing owns the handle yet, so each failing path from here on closes it by hand.
    CloseHandle(handle);
    fail(name, "open", "not a regular file");
  }
  // Once this succeeds the descriptor owns the handle, and closing the descriptor closes both.
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    // _open_osfhandle reports through errno, not GetLastError, so a Windows code is named here
    // outright.
    failWin32(name, "open", ERROR_TOO_MANY_OPEN_FILES);
  }
  file = FileHandle(fd, name);
  return true;
}

std::uint64_t fileSize(const FileHandle& file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(osHandle(file), &size)) failWin32(file.path(), "look at", GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t readAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    OVERLAPPED place = at(offset + got);
    // A DWORD can not hold every size_t, so one call moves at most 0x40000000 bytes (1 GiB); 2.5
    // GiB takes three full-as-possible turns.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 0x40000000));
    DWORD n = 0;
    if (!ReadFile(osHandle(file), buffer + got, chunk, &n, &place)) {
      DWORD error = GetLastError();
      // A read positioned at or past the end fails with this code instead of giving zero bytes.
      // Both ways end the loop, and the short count tells the caller.
      if (error == ERROR_HANDLE_EOF) break;
      failWin32(file.path(), "read", error);
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

void writeAt(const FileHandle& file, std::uint64_t offset, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED place = at(offset + done);
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 0x40000000));
    DWORD n = 0;
    if (!WriteFile(osHandle(file), bytes.data() + done, chunk, &n, &place)) {
      failWin32(file.path(), "write", GetLastError());
    }
    done += n;
  }
}

void truncateTo(const FileHandle& file, std::uint64_t size) {
  // Sets the end directly; SetEndOfFile would need the file pointer moved there first.
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(osHandle(file), FileEndOfFileInfo, &end, sizeof end)) {
    failWin32(file.path(), "truncate", GetLastError());
  }
}

bool tryLockFirstByte(const FileHandle& file) {
  OVERLAPPED place = at(0);
  // The 1 and 0 are the low and high halves of the length: one byte, from the offset in `place`.
  // LOCKFILE_FAIL_IMMEDIATELY makes it a single try.
  if (LockFileEx(osHandle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) return true;
  DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  failWin32(file.path(), "lock", error);
}

void unlockFirstByte(const FileHandle& file) {
  OVERLAPPED place = at(0);
  // The range must be exactly the one that was locked; Windows does not match a different one.
  if (!UnlockFileEx(osHandle(file), 0, 1, 0, &place)) failWin32(file.path(), "unlock", GetLastError());
}

}  // namespace briskole
