#pragma once
// What the calendar (calendar.cpp) asks of the system: the local time zone.
// calendar_posix.cpp and calendar_win32.cpp give this; nothing else
// includes it.

#include <ctime>

namespace briskole {

// `when` in the local time zone as it was last taken; false when the C
// library can not convert it.
bool systemLocalTime(std::time_t when, std::tm& out);
// Takes the local time zone anew.
void systemTakeLocalZone();

}  // namespace briskole
