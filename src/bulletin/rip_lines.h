#pragma once
// The lines of a .rip. A BBS word-wraps the display files it shows at its
// right margin, which would cut a RIPscrip command in two; a command line
// that is longer goes on after a "\" at the end of the line, which a RIP
// terminal reads as the same command going on.

#include <cstddef>
#include <string>

namespace briskole {

// The most bytes of a line of a .rip, its CR LF not counted.
inline constexpr std::size_t kRipLineMost = 79;

// `rip` with every command line (one that starts with "!", and the lines
// it goes on to) of more than kRipLineMost bytes cut into lines of at
// most that many, each but the last ending in "\": before the last "|"
// of a command in reach, else at the last byte in reach that does not cut
// an escape pair or start the next line with a "!". The text window's
// lines are the sysop's and stay as they are. `rip` itself, unchanged,
// when every command line fits.
std::string ripLinesWithin(std::string rip);

}  // namespace briskole
