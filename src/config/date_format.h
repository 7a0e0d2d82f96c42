#pragma once
// The datefmt= and timefmt= settings: the few strftime conversions a sysop
// may put in a date or a time, formatted by the program itself in the C
// locale's English, so a bulletin has the same bytes on every system.

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace briskole {

inline constexpr char kDefaultDateFormat[] = "%m/%d/%y";
inline constexpr char kDefaultTimeFormat[] = "%H:%M";

// A moment as the clock on the wall shows it.
struct WallTime {
  int year = 1970;   // e.g. 2026
  int month = 1;     // 1-12
  int day = 1;       // 1-31
  int weekday = 4;   // 0 Sunday - 6 Saturday
  int hour = 0;      // 0-23
  int minute = 0;    // 0-59
  int second = 0;    // 0-60
};

// Empty when `format` holds only %Y %y %m %d %e %b %a %H %I %M %p %% and
// other bytes; else the first conversion that is not one of them ("%Z",
// or "%" alone at the end).
std::string badConversion(std::string_view format);

// `format` filled in for `moment`; with no moment, blanks as wide as the
// whole text would be (every conversion has a fixed width). `format` is one that
// badConversion accepts.
std::string formatWallTime(std::string_view format, const std::optional<WallTime>& moment);

// The UTC wall time of `seconds` since 1970-01-01 00:00 UTC.
WallTime utcWallTime(long long seconds);

// The local wall time of `seconds` (the system's time zone).
WallTime localWallTime(long long seconds);

// `when` in the system's time zone as the zone stood when it was last
// taken (at the first conversion, or at takeLocalZone()); false when the
// C library can not convert it. A run asks for the zone once, not once
// for each date it shows.
bool localCalendar(std::time_t when, std::tm& out);
// Takes the time zone anew from TZ and the system's zone file, for a long
// run that may outlive a change of them.
void takeLocalZone();

// "2026-12-24T11:32:27Z".
std::string iso8601Utc(long long seconds);
// The same in `text`; returns its length, 20.
std::size_t iso8601Utc(long long seconds, char (&text)[24]);

}  // namespace briskole
