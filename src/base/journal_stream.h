#pragma once
// Whether standard output or error is a stream of the systemd journal,
// which stamps each line with its own time and reads a "<N>" priority at
// the start of a line. The system part lives in journal_stream_posix.cpp
// (Windows has no journal: journal_stream_win32.cpp says no).

#include <cstdint>
#include <string_view>

namespace briskole {

// True when `value`, as systemd sets JOURNAL_STREAM ("<device>:<inode>"),
// names the file with that device and inode number.
bool journalStreamNames(std::string_view value, std::uint64_t device, std::uint64_t inode);

// True when JOURNAL_STREAM names the stream of standard output or of
// standard error.
bool outputGoesToJournal();

}  // namespace briskole
