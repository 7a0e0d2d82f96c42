// What Windows reads from briskole.exe itself: the manifest that lets it
// use long paths, and a version resource that agrees with --version.

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "support/process.h"

namespace briskole {
namespace {

using namespace briskole::testing;

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(Executable, TheManifestAsksForLongPathsAndNoCodePage) {
  HMODULE exe = LoadLibraryExW(wide(briskoleBinary()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  std::string manifest(static_cast<const char*>(LockResource(LoadResource(exe, found))), SizeofResource(exe, found));
  FreeLibrary(exe);
  EXPECT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos) << manifest;
  // The program uses the W functions throughout; the UTF-8 code page would
  // change what the C runtime's narrow calls mean and nothing else.
  EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos) << manifest;
}

TEST(Executable, TheVersionResourceIsTheVersionPrinted) {
  std::wstring path = wide(briskoleBinary());
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
  wchar_t* text = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                             reinterpret_cast<void**>(&text), &length));
  std::string version(text, text + wcslen(text));
  ProcessResult r = runBriskole({"--version"}, ProcessOptions{.closedInput = true});
  EXPECT_EQ(r.out.rfind("briskole " + version + " (", 0), 0u) << version << " / " << r.out;
  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)),
            version);
}

}  // namespace
}  // namespace briskole
