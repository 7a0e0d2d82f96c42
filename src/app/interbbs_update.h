#pragma once
// The board's part in the network's InterBBS last callers: the post of a
// new caller into the echo area, planned with the update and sent once the
// history names the caller, and the entries of every board's callers read
// from the area for the InterBBS list.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "caller/caller_record.h"
#include "caller/interbbs.h"
#include "caller/jam_base.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {

inline constexpr char kIlcPid[] = "BRISKOLE 1.20";

// The text of the message posted for `caller` at local time `now`: the
// record with the caller's texts and the board's name made harmless, then
// the tear line and the origin line, every line ended by CR.
std::string ilcPostText(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller,
                        const std::tm& now);

// The message posted for `caller` at local time `now`: the text of
// ilcPostText from the board's address, as every InterBBS record is sent,
// written at the board's wall-clock time.
JamPost ilcPost(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller, const std::tm& now);

// A post of this board's caller, as the update sends it.
struct IlcPost {
  JamPost message;
  std::uint32_t serialFloor = 0;  // the MSGID's serial is above it: the time of the post
};

// The post of `caller` at `now`; nullopt for a caller the board hides.
std::optional<IlcPost> plannedIlcPost(const Settings& settings, const OwnSettings& own, const CallerRecord& caller,
                                      std::time_t now);

// Appends `post` to the area; fails as appendJamMessage does.
void sendIlcPost(const std::string& area, const IlcPost& post);

// The InterBBS area as the update reads it: its messages and the InterBBS
// records among them, oldest first. Fails when the area is missing or can
// not be read; damage is in `area.damage`.
struct IlcAreaRead {
  JamArea area;
  std::vector<IlcFields> records;
};
IlcAreaRead readIlcArea(const std::string& base);

// The entries of `records` (oldest first) to list at local time `now`,
// newest first, at most `count`.
std::vector<IlcEntry> ilcListEntries(const std::vector<IlcFields>& records, std::time_t now, std::size_t count);

// CHECK's line for the area read: its messages, its InterBBS entries and
// the newest of them.
std::string ilcAreaText(const std::string& base, const IlcAreaRead& read, std::time_t now);

}  // namespace briskole
