#pragma once
// The commands the README gives a sysop, taken from README.md itself, so
// that a test runs what a sysop copies.

#include <string>
#include <string_view>

namespace briskole::testing {

// The text of the one fenced code block of README.md that is written in
// `language` ("sh", "bat"; "" for none) and holds `marker`, without its
// fences and without the indentation of a block inside a list; each line
// ends in LF. Throws unless there is exactly one.
std::string readmeBlock(std::string_view language, std::string_view marker);

}  // namespace briskole::testing
