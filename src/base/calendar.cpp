/*
 * Converts between day counts and Gregorian dates by integer arithmetic, and splits seconds since
 * 1970 into wall-clock fields and fixed-width text. UTC times go through civilFromDays; local ones
 * ask the system, whose zone stays as last taken, and fall back to UTC when it fails.
 */
#include "base/calendar.h"

#include <ctime>

#include "base/calendar_system.h"

namespace briskole {

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` indexes the table unchecked, so it must be 1-12.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Both ways count in eras of 400 years (146,097 days) from 0000-03-01, so
// that the leap day is the last day of a year.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // January and February count to the year before: 1970-01-01 falls in year 1969, yearOfEra 369.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are moved down first: -1 gives era -1,
  // yearOfEra 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 days lie between 0000-03-01 and 1970-01-01, which gives 4 * 146097 + 135080 - 719468 =
  // 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Leap days already passed are taken out before dividing: the era's last day, 146096, gives
  // 145999 / 365 = 399, not 400.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shifted = (5 * dayOfYear + 2) / 153;  // 0 for March
  CivilDate date;
  date.day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  date.month = shifted < 10 ? shifted + 3 : shifted - 9;
  date.year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

WallTime utcWallTime(std::int64_t seconds) {
  // Rounds down to keep the rest at 0-86399: second -1 is day -1, 23:59:59.
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t rest = seconds - days * 86400;
  CivilDate date = civilFromDays(days);
  WallTime t;
  t.year = static_cast<int>(date.year);
  t.month = static_cast<int>(date.month);
  t.day = static_cast<int>(date.day);
  // days % 7 may be -6, so 11 (4 + 7) keeps the sum positive: day -1 gives 10 % 7 = 3.
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

WallTime localWallTime(std::int64_t seconds) {
  std::tm local{};
  if (!systemLocalTime(static_cast<std::time_t>(seconds), local)) return utcWallTime(seconds);
  return WallTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

WallTime localNow() { return localWallTime(static_cast<std::int64_t>(std::time(nullptr))); }

void takeLocalZone() { systemTakeLocalZone(); }

void appendDateAndTime(std::string& out, const WallTime& moment, char between) {
  appendFourDigitYear(out, moment.year);
  out += '-';
  appendTwoDigits(out, moment.month);
  out += '-';
  appendTwoDigits(out, moment.day);
  out += between;
  appendTwoDigits(out, moment.hour);
  out += ':';
  appendTwoDigits(out, moment.minute);
  out += ':';
  appendTwoDigits(out, moment.second);
}

void appendIso8601Utc(std::string& out, std::int64_t seconds) {
  appendDateAndTime(out, utcWallTime(seconds), 'T');
  out += 'Z';
}

std::string iso8601Utc(std::int64_t seconds) {
  std::string text;
  appendIso8601Utc(text, seconds);
  return text;
}

}  // namespace briskole
