#include "base/calendar_system.h"

namespace briskole {

bool systemLocalTime(std::time_t when, std::tm& out) {
  // Unlike localtime, which looks up TZ and the zone file again each time.
  return localtime_r(&when, &out) != nullptr;
}

void systemTakeLocalZone() { tzset(); }

}  // namespace briskole
