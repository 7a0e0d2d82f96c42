#pragma once
// Whether standard output or error is a stream of the systemd journal,
// which stamps each line with its own time and reads a "<N>" priority at
// the start of a line. The system part lives in journal_stream_posix.cpp
// (Windows has no journal: journal_stream_win32.cpp says no).

#include <cstdint>
#include <string>
#include <string_view>

namespace briskole {

// True when `value`, as systemd sets JOURNAL_STREAM ("<device>:<inode>"),
// names the file with that device and inode number.
bool journalStreamNames(std::string_view value, std::uint64_t device, std::uint64_t inode);

// True when JOURNAL_STREAM names the stream of standard output or of
// standard error.
bool outputGoesToJournal();

// The systemd service ("briskole@home-bbs.service") whose control group
// the text of /proc/<pid>/cgroup, `groups`, names: the last name of the
// path that ends in ".service"; empty when there is none.
std::string serviceOfControlGroups(std::string_view groups);

// The systemd service this process runs in; empty when it runs in none
// (or on Windows).
std::string ownService();

}  // namespace briskole
