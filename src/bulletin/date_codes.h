#pragma once
// The codes of the sysop's art that tell when a caller was first seen:
// @DATE@ and @SEEN@, in the local time zone, as datefmt= and timefmt= say.

#include <cstdint>

#include "bulletin/art_bulletins.h"
#include "config/own_settings.h"

namespace briskole {

// Sets DATE and SEEN in `codes` for the moment `seen` (UTC seconds); an
// unknown one (kUnknownMoment of the history) gives blanks as wide as the
// texts would be. Of the two, only those in `wanted`: the local time is
// looked up only for a template that shows it.
void addDateCodes(ArtValues& codes, const OwnSettings& own, std::int64_t seen, bool known,
                  CallerCodes wanted = kEveryCallerCode);

}  // namespace briskole
