/*
 * Splits the value at its first colon and compares both halves, read as whole decimal numbers,
 * with the given pair.
 */
#include "base/journal_stream.h"

#include <charconv>

namespace briskole {

bool journalStreamNames(std::string_view value, std::uint64_t device, std::uint64_t inode) {
  std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) return false;
  auto number = [](std::string_view text, std::uint64_t& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars stops without an error at the first character that is no digit; the check of
    // `end` is what turns down "12345x" and "12345:1".
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
  };
  std::uint64_t namedDevice = 0, namedInode = 0;
  return number(value.substr(0, colon), namedDevice) && number(value.substr(colon + 1), namedInode) &&
         namedDevice == device && namedInode == inode;
}

}  // namespace briskole
