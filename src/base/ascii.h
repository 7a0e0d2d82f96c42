#pragma once
// The a-z rule of the program's names: the command line, the last-callers
// path and the case rule of file names upper-case a-z and nothing else.

#include <cstddef>
#include <string>
#include <string_view>

namespace briskole {

// Upper-cases a-z and leaves every other byte, including 80h-FFh, as it is.
inline char upperCaseAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// `text` with a-z upper-cased.
inline std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upperCaseAscii(c);
  return upper;
}

// The same bytes but for the case of a-z: the case rule of file names.
// Compared from the end, where the names of one board's files differ most
// (lastcall.rip, lastcall.ans).
inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (upperCaseAscii(a[i]) != upperCaseAscii(b[i])) return false;
  }
  return true;
}

}  // namespace briskole
