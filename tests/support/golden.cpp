/*
 * Reads and writes files below BRISKOLE_SOURCE_DIR and tells where two byte strings part. Both
 * directions use binary mode, so line ends are not translated and comparisons hold byte for byte.
 */
#include "support/golden.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace briskole::testing {
namespace {

std::string sourcePath(const std::string& relative) { return std::string(BRISKOLE_SOURCE_DIR) + "/" + relative; }

}  // namespace

std::string readSourceFile(const std::string& relative) {
  std::ifstream in(sourcePath(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeSourceFile(const std::string& relative, const std::string& bytes) {
  std::ofstream out(sourcePath(relative), std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + relative);
}

std::string firstDifference(const std::string& got, const std::string& want) {
  // When one string is the start of the other, i stops at the shorter length: "abc" against a
  // wanted "abcd" gives byte 3 of 4.
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return "first difference at byte " + std::to_string(i) + " of " + std::to_string(want.size());
}

}  // namespace briskole::testing
