#pragma once
// The a-z rule of the program's names: the command line, the last-callers
// path and the case rule of file names upper-case a-z and nothing else.

namespace briskole {

// Upper-cases a-z and leaves every other byte, including 80h-FFh, as it is.
inline char upperCaseAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace briskole
