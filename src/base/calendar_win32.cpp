#include "base/calendar_system.h"

namespace briskole {

bool systemLocalTime(std::time_t when, std::tm& out) {
  // The service's control thread reads no clock: the C library's own
  // buffer is safe here.
  const std::tm* local = std::localtime(&when);
  if (local == nullptr) return false;
  out = *local;
  return true;
}

// Windows' C library looks after its zone itself.
void systemTakeLocalZone() {}

}  // namespace briskole
