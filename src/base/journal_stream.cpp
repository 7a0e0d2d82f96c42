#include "base/journal_stream.h"

#include <algorithm>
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

std::string serviceOfControlGroups(std::string_view groups) {
  std::string service;
  // One line a hierarchy ("0::/system.slice/x.service" under cgroup v2,
  // "1:name=systemd:/system.slice/x.service" under v1); systemd puts the
  // process in the same unit in each.
  while (!groups.empty()) {
    std::string_view line = groups.substr(0, groups.find('\n'));
    groups.remove_prefix(std::min(groups.size(), line.size() + 1));
    std::size_t colon = line.find(':');
    colon = colon == std::string_view::npos ? colon : line.find(':', colon + 1);
    if (colon == std::string_view::npos) continue;
    std::string_view path = line.substr(colon + 1);
    // A service's own processes may sit in a group below its own.
    for (std::size_t end = path.size(); end > 0 && service.empty();) {
      std::size_t start = path.rfind('/', end - 1);
      start = start == std::string_view::npos ? 0 : start + 1;
      std::string_view name = path.substr(start, end - start);
      if (name.size() > 8 && name.ends_with(".service")) service = name;
      end = start == 0 ? 0 : start - 1;
    }
    if (!service.empty()) break;
  }
  return service;
}

}  // namespace briskole
