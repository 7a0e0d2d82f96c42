#pragma once
// The few facts in which the systems the program runs on differ and that
// shared code must follow. Everything else that differs lives in the
// platform files (*_posix.cpp, *_win32.cpp).

#include <string>
#include <string_view>

namespace briskole {

// How the file system writes paths.
struct PathStyle {
  // Every byte that separates directories; the first is the one the
  // program writes.
  std::string_view separators;
  // Names are matched without regard to case, so a completed path may be
  // upper-cased as DOS writes it.
  bool upperCase;

  bool isSeparator(char c) const { return separators.find(c) != std::string_view::npos; }
};

inline constexpr PathStyle kPosixPaths{"/", false};
inline constexpr PathStyle kDosPaths{"\\/", true};

#ifdef _WIN32
inline constexpr PathStyle kPathStyle = kDosPaths;
// What ends a line of plain output.
inline constexpr std::string_view kLineEnd = "\r\n";
// The system and processor `--version` names after the version; empty
// where the program is built from source for the machine it runs on.
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view kSystemName = "Windows x86-64";
#elif defined(__i386__) || defined(_M_IX86)
inline constexpr std::string_view kSystemName = "Windows x86";
#else
inline constexpr std::string_view kSystemName = "Windows";
#endif
// Windows programs also take "/?", "-?" and "/h" for their help.
inline constexpr bool kDosHelpSwitches = true;
// Where the help sends its reader for the whole manual.
inline constexpr std::string_view kManualLine =
    "The manual: briskole.txt, and the section \"Windows\" of README.txt, both beside\n"
    "briskole.exe in its zip";
#else
inline constexpr PathStyle kPathStyle = kPosixPaths;
inline constexpr std::string_view kLineEnd = "\n";
inline constexpr std::string_view kSystemName = "";
inline constexpr bool kDosHelpSwitches = false;
inline constexpr std::string_view kManualLine = "The manual: man briskole";
#endif

// `text` with each LF as plain output ends its lines.
inline std::string plainLines(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += kLineEnd;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace briskole
