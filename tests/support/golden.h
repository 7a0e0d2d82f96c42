#pragma once
// Files of the source tree that tests compare against byte for byte: the
// golden bulletins and lists, the example board.

#include <string>

namespace briskole::testing {

// The bytes of `relative`, a path from the top of the source tree; throws
// when it can not be read.
std::string readSourceFile(const std::string& relative);

// Writes `bytes` to `relative` in the source tree, for making golden files
// anew; throws when it can not be written.
void writeSourceFile(const std::string& relative, const std::string& bytes);

// Where two byte strings first differ, for a failure message.
std::string firstDifference(const std::string& got, const std::string& want);

}  // namespace briskole::testing
