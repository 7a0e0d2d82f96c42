#pragma once
// The calendar every date of the program is reckoned in: the proleptic
// Gregorian calendar with days counted from 1970-01-01, moments (seconds
// since 1970-01-01 00:00 UTC) as a wall clock shows them in UTC or in the
// system's time zone, and the fixed-width digits dates are written in.

#include <cstdint>
#include <string>

namespace briskole {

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

struct CivilDate {
  std::int64_t year = 1970;
  unsigned month = 1;  // 1-12
  unsigned day = 1;    // 1-31
};

bool isLeapYear(std::int64_t year);
// The days of `month` (1-12) in `year`.
unsigned daysInMonth(std::int64_t year, unsigned month);
// Days since 1970-01-01 of a date whose month is 1-12 and day 1-31, and
// the date of such a count.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);
CivilDate civilFromDays(std::int64_t days);

// The UTC wall time of `seconds`.
WallTime utcWallTime(std::int64_t seconds);
// The wall time of `seconds` in the system's time zone as it stood when
// it was last taken (at the first conversion, or at takeLocalZone()): a
// run asks for the zone once, not once for each date it shows. The UTC
// wall time when the system can not convert it.
WallTime localWallTime(std::int64_t seconds);
// The local wall time of this moment.
WallTime localNow();
// Takes the time zone anew from TZ and the system's zone file, for a long
// run that may outlive a change of them.
void takeLocalZone();

// The last two digits of `value` (0 or more); below 10 the tens digit is
// `pad`.
inline void appendTwoDigits(std::string& out, int value, char pad = '0') {
  out += value >= 10 ? static_cast<char>('0' + value / 10 % 10) : pad;
  out += static_cast<char>('0' + value % 10);
}
// The four digits of `year` as a year 0-9999 has them: the last four of a
// later one, 0000 for one before.
inline void appendFourDigitYear(std::string& out, int year) {
  int y = year < 0 ? 0 : year % 10000;
  appendTwoDigits(out, y / 100);
  appendTwoDigits(out, y % 100);
}
// "2026-12-24", `between` and "11:32:27".
void appendDateAndTime(std::string& out, const WallTime& moment, char between);
// "2026-12-24T11:32:27Z".
void appendIso8601Utc(std::string& out, std::int64_t seconds);
std::string iso8601Utc(std::int64_t seconds);

}  // namespace briskole
