#pragma once
// The board's part in the network's InterBBS last callers: posting a new
// caller into the echo area, and the list of every board's callers read
// back from it.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/version.h"
#include "bulletin/art_bulletins.h"
#include "caller/caller_record.h"
#include "caller/jam_base.h"
#include "config/own_settings.h"
#include "config/settings.h"

namespace briskole {

inline constexpr char kIlcPid[] = "BRISKOLE " BRISKOLE_VERSION;

// The text of the message posted for `caller` at local time `now`: the
// record with the caller's texts and the board's name made harmless, then
// the tear line and the origin line, every line ended by CR.
std::string ilcPostText(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller,
                        const WallTime& now);

// The message posted for `caller` at local time `now`: the text of
// ilcPostText from the board's address, as every InterBBS record is sent,
// written at the board's wall-clock time.
JamPost ilcPost(const Settings& settings, const IlcSettings& ilc, const CallerRecord& caller, const WallTime& now);

// Posts `caller` into the area unless hidden. A failure is added to
// `notices` and goes no further: the bulletins are the run's job.
void postCaller(const Settings& settings, const OwnSettings& own, const CallerRecord& caller,
                std::vector<std::string>& notices);

// The three InterBBS list files' bytes, in the order of kArtForms, from the
// area read now: each from the sysop's templates in `art` where there are
// any, else the built-in list. Damage in the area is a notice; a missing
// area fails.
std::array<std::string, 3> ilcListFiles(const Settings& settings, const IlcSettings& ilc,
                                        const std::array<std::optional<ListArt>, 3>& art,
                                        std::vector<std::string>& notices);

// What a look at the board's InterBBS area finds, for CHECK: whether it is
// there, its messages, its InterBBS entries and the newest of them; not ok
// when it is missing, can not be read or is damaged. Nullopt for a board
// without ilcarea. Reads only.
struct IlcAreaCheck {
  bool ok = true;
  std::string text;
};
std::optional<IlcAreaCheck> checkIlcArea(const IlcSettings& ilc);

}  // namespace briskole
