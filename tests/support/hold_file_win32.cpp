// hold_file FILE MILLISECONDS FLAG [alone]: what a BBS node does while it
// shows a bulletin. Opens FILE for reading, sharing reading and writing but
// not its deletion (so that no move over it succeeds), creates FLAG to say
// it holds it, and lets it go after MILLISECONDS. With "alone" it shares
// nothing, as a BBS that writes its last-callers file may hold it.

#include <cstdlib>
#include <string>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && !(argc == 5 && std::wstring(argv[4]) == L"alone")) return 2;
  DWORD sharing = argc == 5 ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE held = CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE flag = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (flag == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(flag);
  Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
  CloseHandle(held);
  return 0;
}
