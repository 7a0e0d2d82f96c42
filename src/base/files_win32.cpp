// The file layer on Windows: CP437 paths as UTF-16 for the W functions,
// replacement by MoveFileExW, the lock by LockFileEx, causes in the
// system's own words.

#include "base/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <io.h>

#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>

#include "base/ascii.h"
#include "base/cp437.h"
#include "base/failure.h"
#include "base/hex_digits.h"
#include "base/files_win32.h"
#include "base/files_system.h"
#include "base/reparse_rule.h"

namespace briskole {
namespace {

// Other programs (the BBS on another node) may read, write or rename a file
// while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE osHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The directory part of `path` with its separator (or the "c:" of a
// relative path on a drive), ready for a name to be put after it, and the
// name after it.
void splitBeforeName(const std::string& path, std::string& dir, std::string& name) {
  std::size_t cut = path.find_last_of("\\/");
  std::size_t start = cut != std::string::npos ? cut + 1 : path.size() >= 2 && path[1] == ':' ? 2 : 0;
  dir = path.substr(0, start);
  name = path.substr(start);
}

bool isDirectory(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The reason strerror gives for EISDIR, so that a directory in a file's
// place reads the same on every system.
[[noreturn]] void failDirectory(const std::string& path, const char* operation) {
  fail(path, operation, "Is a directory");
}

// What a handle that is not a file on a disk stands for, in the words the
// POSIX build uses.
const char* kindOf(DWORD type) {
  switch (type) {
    case FILE_TYPE_CHAR: return "not a regular file (a character device)";
    case FILE_TYPE_PIPE: return "not a regular file (a pipe)";
    default: return "not a regular file";
  }
}

// Fails unless `handle` is a regular file on a disk: a device (NUL, CON,
// COM1) or a pipe would hand out bytes that are no file, or none at all.
void requireRegular(HANDLE handle, const std::string& path) {
  DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK) fail(path, "open", kindOf(type));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) failWin32(path, "look at", GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) failDirectory(path, "open");
}

// Opens an existing file for reading that others may still read, write and
// rename; INVALID_HANDLE_VALUE with the error in GetLastError otherwise.
HANDLE openShared(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool writeHandle(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}


// The user the program runs as, read once from its token.
const std::vector<unsigned char>& runnerSid() {
  static const std::vector<unsigned char> sid = [] {
    std::vector<unsigned char> bytes;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return bytes;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> info(size);
    if (size != 0 && GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
      PSID user = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
      bytes.assign(static_cast<unsigned char*>(user), static_cast<unsigned char*>(user) + GetLengthSid(user));
    }
    CloseHandle(token);
    return bytes;
  }();
  return sid;
}

// The owner of the name `wide` itself (a link is not followed), as the
// link rule sees it, and its SID as text for a cause.
NameOwner ownerOfName(const std::wstring& wide, const std::string& path, const char* operation, std::string& named) {
  HANDLE handle = CreateFileW(wide.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) failWin32(path, operation, GetLastError());
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                                &descriptor);
  CloseHandle(handle);
  if (error != ERROR_SUCCESS) failWin32(path, operation, error);
  NameOwner kind = NameOwner::other;
  const std::vector<unsigned char>& runner = runnerSid();
  if (owner == nullptr) {
    named = "no owner";
  } else {
    if (!runner.empty() && EqualSid(owner, const_cast<unsigned char*>(runner.data()))) {
      kind = NameOwner::runner;
    } else if (IsWellKnownSid(owner, WinLocalSystemSid)) {
      kind = NameOwner::system;
    } else if (IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) {
      kind = NameOwner::administrators;
    }
    LPSTR text = nullptr;
    if (ConvertSidToStringSidA(owner, &text)) {
      named = text;
      LocalFree(text);
    }
  }
  LocalFree(descriptor);
  return kind;
}

// Judges the name `prefix` of `path`: a link the rule refuses fails
// `operation` naming it, unless `refusedIsAnswer`, when true is returned.
// A name that is not there is for the operation itself to meet.
bool refusedLink(const std::string& prefix, const char* operation, bool refusedIsAnswer) {
  std::wstring wide = widePath(prefix, operation);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  DWORD tag = 0;
  if (search != INVALID_HANDLE_VALUE) {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) tag = found.dwReserved0;
    FindClose(search);
  }
  std::string owner;
  NameOwner kind = ownerOfName(wide, prefix, operation, owner);
  if (judgeReparsePoint(attributes, tag, kind) != ReparseVerdict::refuse) return false;
  if (refusedIsAnswer) return true;
  fail(prefix, operation, "a link of another user (" + owner + "), not followed");
}

// Where the names of `path` start: after "c:\", "\\server\share\" or "\"
// (the root is the system's to trust), or at once.
std::size_t firstNameAt(const std::string& path) {
  auto separator = [&](std::size_t i) { return i < path.size() && (path[i] == '\\' || path[i] == '/'); };
  if (separator(0) && separator(1)) {
    // "\\server\share\", or "\\?\c:\" and "\\.\device\" alike.
    std::size_t at = 2, names = 0;
    while (at < path.size() && names < 2) {
      if (separator(at)) ++names;
      ++at;
    }
    return at;
  }
  if (path.size() >= 2 && path[1] == ':') return separator(2) ? 3 : 2;
  return separator(0) ? 1 : 0;
}

// Each directory on `path` that is a link (a reparse point: a symbolic
// link or a junction) is followed only when its owner is the runner,
// SYSTEM or the Administrators group; any other fails `operation` naming
// it. With `lastName` the last name is judged too: a refused link there
// fails as well, or, with ForeignLink::isMissing, makes the return true.
bool checkLinksOnPath(const std::string& path, const char* operation, bool lastName,
                      ForeignLink foreign = ForeignLink::fails) {
  std::size_t start = firstNameAt(path);
  for (std::size_t i = start; i < path.size(); ++i) {
    if (path[i] != '\\' && path[i] != '/') continue;
    std::string_view name(path.data() + start, i - start);
    // The system takes "." and ".." away before it meets a name.
    if (!name.empty() && name != "." && name != "..") refusedLink(path.substr(0, i), operation, false);
    start = i + 1;
  }
  if (!lastName || start >= path.size()) return false;
  return refusedLink(path, operation, foreign == ForeignLink::isMissing);
}

}  // namespace

void splitPath(const std::string& path, std::string& dir, std::string& name) {
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) {
    bool drive = path.size() >= 2 && path[1] == ':';
    dir = drive ? path.substr(0, 2) + "." : ".";
  } else {
    // The root keeps its separator: "\" and "c:\".
    bool root = cut == 0 || (cut == 2 && path[1] == ':');
    dir = path.substr(0, root ? cut + 1 : cut);
  }
  name = lastNameOf(path);
}

std::string_view lastNameOf(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/");
  if (cut != std::string_view::npos) return path.substr(cut + 1);
  return path.substr(path.size() >= 2 && path[1] == ':' ? 2 : 0);
}

std::wstring widePath(const std::string& path, const char* operation) {
  std::wstring wide;
  wide.reserve(path.size());
  for (unsigned char b : path) {
    if (b == 0) fail(path, operation, "the path holds a zero byte");
    wide += b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(cp437Glyph(b));
  }
  return wide;
}

std::string narrowText(std::wstring_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    int b = cp < 0x80 ? static_cast<int>(cp) : cp437FromUnicode(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string systemMessage(DWORD error) {
  wchar_t buffer[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                buffer, sizeof buffer / sizeof buffer[0], nullptr);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  if (!text.empty() && text.back() == L'.') text.remove_suffix(1);
  if (text.empty()) return "system error " + std::to_string(error);
  return narrowText(text);
}

std::string systemReason(int error) {
  switch (error) {
    case ENOENT: return systemMessage(ERROR_FILE_NOT_FOUND);
    case EEXIST: return systemMessage(ERROR_FILE_EXISTS);
    default: return std::strerror(error);
  }
}

void failLookup(const std::string& path, const std::string& operation, LookupResult result) {
  failWin32(path, operation, result == LookupResult::noDirectory ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
}

void failWin32(std::string file, std::string operation, DWORD error) {
  std::string reason = systemMessage(error);
  throw Failure(std::move(file), std::move(operation), std::move(reason));
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) _close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) _close(fd_);
}

void FileHandle::reset(int fd, const std::string& path) {
  if (fd_ >= 0) _close(fd_);
  fd_ = fd;
  path_ = path;
}

std::size_t FileHandle::readUpTo(char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    DWORD chunk = size - got > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - got);
    DWORD n = 0;
    if (!ReadFile(osHandle(fd_), buffer + got, chunk, &n, nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      failWin32(path_, "read", error);
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

// One byte far beyond any settings file is locked, not the file's bytes:
// Windows locks are mandatory, and a lock on the bytes themselves would make
// every read of the file by another program fail while a run holds it.
constexpr DWORD kLockOffsetHigh = 0x40000000;

bool tryLockExclusive(int fd, const std::string& path) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(osHandle(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
  DWORD error = GetLastError();
  if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) failWin32(path, "lock", error);
  return false;
}

void pauseFor(std::chrono::microseconds pause) {
  Sleep(static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(pause).count()));
}

void randomBits(unsigned char* bits, std::size_t size, const std::string& named) {
  NTSTATUS status = BCryptGenRandom(nullptr, bits, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) failWin32(named, "create a temporary file for", ERROR_GEN_FAILURE);
}

std::size_t readOnce(FileHandle& file, char* buffer, std::size_t size) {
  DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 0x40000000));
  DWORD n = 0;
  if (!ReadFile(osHandle(file.fd()), buffer, chunk, &n, nullptr)) {
    DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    failWin32(file.path(), "read", error);
  }
  return n;
}

void FileHandle::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && _close(fd) != 0) {
    // The runtime keeps the system's error of the failed CloseHandle.
    unsigned long error = _doserrno;
    failWin32(path_, "close", error != 0 ? error : ERROR_GEN_FAILURE);
  }
}

namespace {

// The opened `handle` as the program's FileHandle, once it shows a regular
// file; otherwise it is closed and the open fails.
FileHandle regularFileHandle(HANDLE handle, const std::string& path) {
  try {
    requireRegular(handle, path);
  } catch (const Failure&) {
    CloseHandle(handle);
    throw;
  }
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    failWin32(path, "open", ERROR_TOO_MANY_OPEN_FILES);
  }
  return FileHandle(fd, path);
}

}  // namespace

LookupResult openForReading(const std::string& path, FileHandle& file, ForeignLink foreign) {
  std::wstring wide = widePath(path, "open");
  LookupResult result = LookupResult::opened;
  retryWhileHeld([&](bool lastTry) {
    if (checkLinksOnPath(path, "open", true, foreign)) {
      result = LookupResult::missing;
      return true;
    }
    HANDLE handle = openShared(wide);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      switch (error) {
        case ERROR_FILE_NOT_FOUND: result = LookupResult::missing; return true;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: result = LookupResult::noDirectory; return true;
        case ERROR_ACCESS_DENIED:
          if (isDirectory(wide)) failDirectory(path, "open");
          break;
        // Another program opened it without sharing reading with anyone.
        case ERROR_SHARING_VIOLATION:
          if (!lastTry) return false;
          throw Failure(path, "open", systemMessage(error)).withFix(heldFileFix());
        default: break;
      }
      failWin32(path, "open", error);
    }
    file = regularFileHandle(handle, path);
    return true;
  });
  return result;
}

LookupResult DirectoryReader::open(const std::string& path, FileHandle& file) { return openForReading(path, file); }

std::string existingNameOrSelf(const std::string& path) {
  // Wildcards would match other names; Windows allows none in a name.
  if (path.find_first_of("*?") != std::string::npos) return path;
  std::wstring wide = widePath(path, "look up");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES) return path;
    failWin32(path, "look up", error);
  }
  FindClose(search);
  std::string dir, name;
  splitBeforeName(path, dir, name);
  std::string stored = narrowText(found.cFileName);
  // A stored name that code page 437 can not spell is reached by the name asked for.
  if (widePath(stored, "look up") != found.cFileName) return path;
  return dir + stored;
}

bool createEmptyFile(const std::string& path) {
  checkLinksOnPath(path, "create", true);
  HANDLE handle = CreateFileW(widePath(path, "create").c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
    failWin32(path, "create", error);
  }
  if (!CloseHandle(handle)) failWin32(path, "close", GetLastError());
  return true;
}

FileHandle openLockFile(const std::string& path, LockFileMissing missing) {
  checkLinksOnPath(path, "open", true);
  std::wstring wide = widePath(path, "open");
  DWORD disposition = OPEN_ALWAYS;
  if (missing == LockFileMissing::judged) {
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
      requireCreatable(path, "open");
      return FileHandle();
    }
    disposition = OPEN_EXISTING;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) failWin32(path, "open", GetLastError());
  return regularFileHandle(handle, path);
}

bool openForUpdate(const std::string& path, FileHandle& file) {
  // The folders on the way are judged as for every open; the last name is
  // opened as itself (FILE_FLAG_OPEN_REPARSE_POINT) and a link there is
  // refused below, never followed.
  checkLinksOnPath(path, "open", false);
  std::string name = existingNameOrSelf(path);
  HANDLE handle = CreateFileW(widePath(name, "open").c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    failWin32(name, "open", error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    CloseHandle(handle);
    fail(name, "open", "not a regular file");
  }
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    failWin32(name, "open", ERROR_TOO_MANY_OPEN_FILES);
  }
  file = FileHandle(fd, name);
  return true;
}

namespace {

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

}  // namespace

std::uint64_t fileSize(const FileHandle& file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(osHandle(file.fd()), &size)) failWin32(file.path(), "look at", GetLastError());
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t readAt(const FileHandle& file, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    OVERLAPPED place = at(offset + got);
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 0x40000000));
    DWORD n = 0;
    if (!ReadFile(osHandle(file.fd()), buffer + got, chunk, &n, &place)) {
      DWORD error = GetLastError();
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
    if (!WriteFile(osHandle(file.fd()), bytes.data() + done, chunk, &n, &place)) {
      failWin32(file.path(), "write", GetLastError());
    }
    done += n;
  }
}

void truncateTo(const FileHandle& file, std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(osHandle(file.fd()), FileEndOfFileInfo, &end, sizeof end)) {
    failWin32(file.path(), "truncate", GetLastError());
  }
}

bool tryLockFirstByte(const FileHandle& file) {
  OVERLAPPED place = at(0);
  if (LockFileEx(osHandle(file.fd()), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  failWin32(file.path(), "lock", error);
}

void unlockFirstByte(const FileHandle& file) {
  OVERLAPPED place = at(0);
  if (!UnlockFileEx(osHandle(file.fd()), 0, 1, 0, &place)) failWin32(file.path(), "unlock", GetLastError());
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && !(dir.size() == 2 && dir[1] == ':')) dir += '\\';
  // Every name of the directory's path is a directory the walk goes through.
  checkLinksOnPath(dir + "*", "read directory", false);
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(widePath(dir + "*", "read directory").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES) return names;
    failWin32(directory, "read directory", error);
  }
  do {
    std::wstring_view entry = found.cFileName;
    if (entry != L"." && entry != L"..") names.push_back(narrowText(entry));
  } while (FindNextFileW(search, &found));
  DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) failWin32(directory, "read directory", error);
  return names;
}

DirectoryState directoryState(const std::string& dir) {
  std::wstring wide;
  try {
    wide = widePath(dir, "look at");
  } catch (const Failure&) {
    return DirectoryState::missing;
  }
  // Walked as a run walks to a file in it: another user's link fails.
  checkLinksOnPath(dir, "look at", true);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return DirectoryState::missing;
    if (error == ERROR_ACCESS_DENIED) return DirectoryState::notWritable;
    failWin32(dir, "look at", error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return DirectoryState::notDirectory;
  return DirectoryState::usable;
}

bool writeAll(int fd, std::string_view bytes) {
  if (writeHandle(osHandle(fd), bytes)) return true;
  errno = EIO;
  return false;
}

namespace {

// The volume and file index of the directory `dir` (as splitBeforeName
// gives it: empty for the working directory); false when it is not there.
bool directoryIdentity(const std::string& dir, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = CreateFileW(widePath(dir + ".", "look at").c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(handle, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(handle);
  return ok;
}

// Names are one in any a-z case on Windows' file systems.
bool sameDirectoryAndName(const std::string& dir, const std::string& name, const std::string& otherDir,
                          const std::string& otherName) {
  if (!sameIgnoringCase(name, otherName)) return false;
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return directoryIdentity(dir, first) && directoryIdentity(otherDir, second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace

void requireCreatable(const std::string& path, const char* operation) {
  checkLinksOnPath(path, operation, false);
  std::string dir, name;
  splitBeforeName(path, dir, name);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!directoryIdentity(dir, info)) failWin32(path, operation, ERROR_PATH_NOT_FOUND);
}

void removeTemporariesBeside(const std::string& path, const std::vector<std::string_view>& names,
                             DirectoryReader&) {
  checkLinksOnPath(path, "look for temporary files beside", false);
  std::string dir, name;
  splitBeforeName(path, dir, name);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(widePath(dir + "*", "look for temporary files beside").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES) return;
    failWin32(path, "look for temporary files beside", error);
  }
  std::vector<std::wstring> matching;
  do {
    std::string entry = narrowText(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && isTemporaryOfAny(entry, names)) {
      matching.push_back(widePath(dir, "remove") + found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) failWin32(path, "look for temporary files beside", error);
  for (const std::wstring& entry : matching) {
    SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
    // One another program still has open is left for a later run.
    DeleteFileW(entry.c_str());
  }
}

struct SystemReplace::State {
  std::string target;  // the name the file is stored under
  std::wstring wideTarget;
  std::string dir, name;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // of the file in place, if any
  std::wstring wideTemporary;                  // once created
  HANDLE handle = INVALID_HANDLE_VALUE;        // open on it while it is written
  bool oldMadeWritable = false;
  bool moved = false;
  bool foreignLink = false;  // the last name is a link that is not followed

  void discard() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    if (!wideTemporary.empty()) {
      SetFileAttributesW(wideTemporary.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(wideTemporary.c_str());
      wideTemporary.clear();
    }
    if (oldMadeWritable) SetFileAttributesW(wideTarget.c_str(), attributes);
    oldMadeWritable = false;
  }

  [[noreturn]] void abandon(const char* what, DWORD error) {
    discard();
    failWin32(target, what, error);
  }
  // Another program kept the file open past kReplaceRetry.
  [[noreturn]] void abandonHeld(DWORD error) {
    discard();
    throw Failure(target, "replace", systemMessage(error)).withFix(heldFileFix());
  }
};

SystemReplace::SystemReplace(const std::string& requested, DirectoryReader&) : state_(std::make_unique<State>()) {
  State& s = *state_;
  // An existing file keeps the name it is stored under, whatever the case
  // of the name asked for.
  s.target = existingNameOrSelf(requested);
  s.wideTarget = widePath(s.target, "replace");
  // The move replaces a link at the last name itself, so only the
  // directories are judged there; a link that is not followed is not read.
  s.foreignLink = checkLinksOnPath(s.target, "replace", true, ForeignLink::isMissing);
  s.attributes = GetFileAttributesW(s.wideTarget.c_str());
  if (s.attributes != INVALID_FILE_ATTRIBUTES && (s.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    failDirectory(s.target, "replace");
  }
  splitBeforeName(s.target, s.dir, s.name);
}

SystemReplace::SystemReplace(const std::string& directory, const std::string& standIn, NewFile)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.target = directory;
  s.dir = directory;
  if (!s.dir.empty() && s.dir.back() != '\\' && s.dir.back() != '/' && !(s.dir.size() == 2 && s.dir[1] == ':')) {
    s.dir += '\\';
  }
  s.name = standIn;
  // Every name of the directory's path is a directory the file goes through.
  checkLinksOnPath(s.dir + standIn, "create a file in", false);
}

SystemReplace::SystemReplace(SystemReplace&&) noexcept = default;

SystemReplace::~SystemReplace() {
  if (state_ && !state_->moved) state_->discard();
}

const std::string& SystemReplace::named() const { return state_->target; }
const std::string& SystemReplace::name() const { return state_->name; }

ReplacementLook::Found SystemReplace::found() const {
  if (state_->foreignLink) return ReplacementLook::Found::otherUsersLink;
  if (state_->attributes == INVALID_FILE_ATTRIBUTES) return ReplacementLook::Found::nothing;
  return ReplacementLook::Found::file;
}

// Whether a file may be created there is known only once one is.
void SystemReplace::judgeWritable() {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!directoryIdentity(state_->dir, info)) failWin32(state_->target, "create a temporary file for", ERROR_PATH_NOT_FOUND);
}

bool SystemReplace::sameFile(const SystemReplace& other) const {
  return sameDirectoryAndName(state_->dir, state_->name, other.state_->dir, other.state_->name);
}

bool SystemReplace::isFile(const std::string& path, DirectoryReader&) const {
  std::string dir, name;
  splitBeforeName(path, dir, name);
  return sameDirectoryAndName(state_->dir, state_->name, dir, name);
}

// Anything that can not be read is written anew.
bool SystemReplace::openForCompare(std::size_t size, FileHandle& file) {
  if (state_->attributes == INVALID_FILE_ATTRIBUTES || state_->foreignLink) return false;
  HANDLE handle = openShared(state_->wideTarget);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER now{};
  bool same = GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &now) &&
              static_cast<unsigned long long>(now.QuadPart) == size;
  int fd = same ? _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY) : -1;
  if (fd < 0) {
    CloseHandle(handle);
    return false;
  }
  file = FileHandle(fd, state_->target);
  return true;
}

bool SystemReplace::createTemporary(std::string& temporaryName, bool lastTry) {
  State& s = *state_;
  std::wstring wide = widePath(s.dir + temporaryName, "replace");
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS && !lastTry) return false;
    failWin32(s.target, "create a temporary file for", error);
  }
  s.handle = handle;
  s.wideTemporary = std::move(wide);
  return true;
}

void SystemReplace::writeTemporary(std::string_view bytes, bool sync) {
  State& s = *state_;
  if (!writeHandle(s.handle, bytes)) s.abandon("write", GetLastError());
  if (sync && !FlushFileBuffers(s.handle)) s.abandon("write to the disk", GetLastError());
  HANDLE closing = s.handle;
  s.handle = INVALID_HANDLE_VALUE;
  if (!CloseHandle(closing)) s.abandon("close", GetLastError());
  // A read-only file can not be replaced: the new file is made read-only
  // first, the old one writable just before the move.
  bool readOnly = s.attributes != INVALID_FILE_ATTRIBUTES && (s.attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) {
    if (!SetFileAttributesW(s.wideTemporary.c_str(), FILE_ATTRIBUTE_READONLY)) {
      s.abandon("keep the read-only attribute of", GetLastError());
    }
    if (!SetFileAttributesW(s.wideTarget.c_str(), s.attributes & ~FILE_ATTRIBUTE_READONLY)) {
      s.abandon("keep the read-only attribute of", GetLastError());
    }
    s.oldMadeWritable = true;
  }
}

// A node that shows the bulletin has it open, and a move over it is
// refused until the node lets it go. MOVEFILE_WRITE_THROUGH returns once
// the move is on the disk: there is no directory to sync apart.
bool SystemReplace::moveIntoPlace(bool, bool lastTry) {
  State& s = *state_;
  if (!MoveFileExW(s.wideTemporary.c_str(), s.wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD error = GetLastError();
    bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
    if (!busy) s.abandon("replace", error);
    if (lastTry) s.abandonHeld(error);
    return false;
  }
  s.moved = true;
  return true;
}

// Without MOVEFILE_REPLACE_EXISTING the move takes the name only when
// nothing has it.
bool SystemReplace::moveToNewName(const std::string& name, bool lastTry) {
  State& s = *state_;
  std::wstring wide = widePath(s.dir + name, "name a new file in");
  if (!MoveFileExW(s.wideTemporary.c_str(), wide.c_str(), MOVEFILE_WRITE_THROUGH)) {
    DWORD error = GetLastError();
    if ((error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) && !lastTry) return false;
    s.abandon("name a new file in", error);
  }
  s.moved = true;
  return true;
}

void SystemReplace::finish() {}

}  // namespace briskole
