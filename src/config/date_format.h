#pragma once
// The datefmt= and timefmt= settings: the few strftime conversions a sysop
// may put in a date or a time, formatted by the program itself in the C
// locale's English, so a bulletin has the same bytes on every system.

#include <optional>
#include <string>
#include <string_view>

#include "base/calendar.h"

namespace briskole {

inline constexpr char kDefaultDateFormat[] = "%m/%d/%y";
inline constexpr char kDefaultTimeFormat[] = "%H:%M";

// Empty when `format` holds only %Y %y %m %d %e %b %a %H %I %M %p %% and
// other bytes; else the first conversion that is not one of them ("%Z",
// or "%" alone at the end).
std::string badConversion(std::string_view format);

// `format` filled in for `moment`; with no moment, blanks as wide as the
// whole text would be (every conversion has a fixed width). `format` is one that
// badConversion accepts.
std::string formatWallTime(std::string_view format, const std::optional<WallTime>& moment);

}  // namespace briskole
