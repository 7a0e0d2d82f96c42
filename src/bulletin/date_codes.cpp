#include "bulletin/date_codes.h"

#include <optional>

#include "config/date_format.h"

namespace briskole {

void addDateCodes(ArtValues& codes, const OwnSettings& own, std::int64_t seen, bool known) {
  std::optional<WallTime> moment;
  if (known) moment = localWallTime(seen);
  codes.set("DATE", formatWallTime(own.dateFormat, moment));
  codes.set("SEEN", formatWallTime(own.timeFormat, moment));
}

}  // namespace briskole
