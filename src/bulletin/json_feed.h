#pragma once
// The JSON feed of the last callers, for the board's web page: the board's
// name, when the callers last changed, and the listed callers newest first,
// and, for a board with a board directory, the boards of the network, the
// texts turned from code page 437 into UTF-8.

#include <cstdint>
#include <string>
#include <vector>

#include "caller/history.h"
#include "caller/interbbs.h"

namespace briskole {

// The document, one caller a line, ending in LF. `updated` and each
// caller's `seen` are UTC seconds; kUnknownMoment is written as null.
// With `boards`, a "boards" array follows, one board a line, each with the
// wall-clock time of its board when it was last seen (no time zone: the
// boards' clocks are their own).
std::string jsonFeed(const std::string& bbsName, std::int64_t updated, const std::vector<ListedCaller>& callers,
                     const std::vector<IlcBoard>* boards = nullptr);

// `text` (code page 437) as a JSON string, quotes included: 00h-1Fh and 7Fh
// as \u00XX, the quote and the backslash escaped, every other byte as the
// UTF-8 of its glyph.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace briskole
