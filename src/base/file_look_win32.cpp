#include "base/file_look.h"

#include "base/failure.h"
#include "base/files_win32.h"

namespace briskole {
namespace {

// False when nothing has that name.
bool attributesOf(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  std::wstring wide = widePath(path, "look at");
  if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return true;
  DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  failWin32(path, "look at", error);
}

}  // namespace

// Links are the system's business on Windows: the name is written as it is.
OutputLook lookAtOutput(const std::string& path) {
  OutputLook look;
  look.written = path;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!attributesOf(path, data)) {
    look.kind = OutputLook::Kind::missing;
  } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    look.kind = OutputLook::Kind::directory;
  } else {
    look.kind = OutputLook::Kind::regular;
  }
  return look;
}

std::uint64_t fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!attributesOf(path, data)) failWin32(path, "look at", ERROR_FILE_NOT_FOUND);
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace briskole
