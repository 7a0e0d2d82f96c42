/*
 * Turns one moment into up to two codes through a single local-time lookup, so both describe the
 * same wall time; an unknown moment reaches formatWallTime as an empty optional.
 */
#include "bulletin/date_codes.h"

#include <optional>

#include "config/date_format.h"

namespace briskole {

void addDateCodes(ArtValues& codes, const OwnSettings& own, std::int64_t seen, bool known, CallerCodes wanted) {
  bool date = wantsCode(wanted, dateCode);
  bool time = wantsCode(wanted, seenCode);
  if (!date && !time) return;
  std::optional<WallTime> moment;
  if (known) moment = localWallTime(seen);
  if (date) codes.set(kCallerCodeNames[dateCode], formatWallTime(own.dateFormat, moment));
  if (time) codes.set(kCallerCodeNames[seenCode], formatWallTime(own.timeFormat, moment));
}

}  // namespace briskole
