#pragma once
// What the Win32 files of the program share: paths and texts between the
// program's code-page-437 bytes and the UTF-16 of the W functions, and
// failures named by the system's own message. For *_win32.cpp only.

#include <string>
#include <string_view>

#include <windows.h>

namespace briskole {

// The UTF-16 form of `path`, held as code-page-437 bytes: 00h-7Fh stand for
// themselves, 80h-FFh go through the code-page table. A zero byte would end
// the path early, so it fails `operation` on `path`.
std::wstring widePath(const std::string& path, const char* operation);

// The code-page-437 bytes of `text`; a character the code page lacks
// becomes "?".
std::string narrowText(std::wstring_view text);

// The system's message for the Win32 error `error`, in code page 437,
// without its line end and closing full stop.
std::string systemMessage(DWORD error);

// Never returns: throws Failure with the system's message for `error`.
[[noreturn]] void failWin32(std::string file, std::string operation, DWORD error);

}  // namespace briskole
