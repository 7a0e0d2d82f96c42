/*
 * Renders calendar moments as text, by a strftime-like format or as ISO 8601 in UTC, and makes
 * those moments from seconds since 1970. UTC dates are worked out by arithmetic alone; local ones
 * come from the C library and fall back to UTC when it fails. A format is checked with
 * badConversion, while formatWallTime itself reports no errors.
 */
#include "config/date_format.h"

#include <ctime>

namespace briskole {
namespace {

// Has to agree with the switch and the widths in formatWallTime: a letter added only here would
// pass the check and then print as itself.
constexpr std::string_view kConversions = "YymdebaHIMp%";
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// `pad` stands in for the tens below 10, so 7 gives "07" or " 7". Hundreds are dropped, and the
// value must not be negative.
void twoDigits(std::string& out, int value, char pad) {
  out += value >= 10 ? static_cast<char>('0' + value / 10 % 10) : pad;
  out += static_cast<char>('0' + value % 10);
}

// Days since 1970-01-01 to the proleptic Gregorian calendar's date.
void civilFromDays(long long days, int& year, int& month, int& day) {
  // Counts from 1 March of year 0, so that a leap day falls at the end of its year. Day 0 becomes
  // 719468: era 4, year 369 of it, day 306, which is month index 10 and so 1 January, and the year
  // goes up by one to 1970.
  days += 719468;
  // Rounds down for days before the first era too, which keeps dayOfEra between 0 and 146096.
  long long era = (days >= 0 ? days : days - 146096) / 146097;
  long long dayOfEra = days - era * 146097;
  long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long long mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

// Gives the first conversion that is not known, "%q" for "%d%q", a bare "%" when the text ends in
// one, or nothing if all are good. The letter after a "%" is stepped over, so the second half of
// "%%" does not start another.
std::string badConversion(std::string_view format) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 == format.size()) return "%";
    if (kConversions.find(format[i + 1]) == std::string_view::npos) return std::string(format.substr(i, 2));
    ++i;
  }
  return {};
}

std::string formatWallTime(std::string_view format, const std::optional<WallTime>& moment) {
  std::string out;
  out.reserve(format.size() + 8);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    char conversion = format[++i];
    // The columns that the conversion fills, so an unknown moment takes the same room as a known
    // one: "%d %b" gives six blanks.
    std::size_t width = conversion == 'Y' ? 4 : conversion == 'b' || conversion == 'a' ? 3 : conversion == '%' ? 1 : 2;
    if (!moment) {
      out.append(width, ' ');
      continue;
    }
    const WallTime& t = *moment;
    switch (conversion) {
      case 'Y': {
        int y = t.year < 0 ? 0 : t.year % 10000;
        twoDigits(out, y / 100, '0');
        twoDigits(out, y % 100, '0');
        break;
      }
      // The second remainder brings negative years into range: -1 gives 99.
      case 'y': twoDigits(out, (t.year % 100 + 100) % 100, '0'); break;
      case 'm': twoDigits(out, t.month, '0'); break;
      case 'd': twoDigits(out, t.day, '0'); break;
      case 'e': twoDigits(out, t.day, ' '); break;
      case 'b': out += kMonths[(t.month + 11) % 12]; break;
      case 'a': out += kWeekdays[((t.weekday % 7) + 7) % 7]; break;
      case 'H': twoDigits(out, t.hour, '0'); break;
      // Hours 0 and 12 both show as 12, and 13 as 01.
      case 'I': twoDigits(out, t.hour % 12 == 0 ? 12 : t.hour % 12, '0'); break;
      case 'M': twoDigits(out, t.minute, '0'); break;
      case 'p': out += t.hour < 12 ? "AM" : "PM"; break;
      default: out += conversion; break;  // %%
    }
  }
  // Not known: blanks in place of the whole text, literals too.
  if (!moment) out.assign(out.size(), ' ');
  return out;
}

WallTime utcWallTime(long long seconds) {
  // Rounds down, so second -1 is day -1 with 86399 seconds left: 23:59:59 on 31 December 1969.
  long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  long long rest = seconds - days * 86400;
  WallTime t;
  civilFromDays(days, t.year, t.month, t.day);
  // Adds 4 for the Thursday and 7 to stay positive: day 0 gives 4, day -1 gives 3.
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

bool localCalendar(std::time_t when, std::tm& out) {
#ifdef _WIN32
  // One thread: the C library's own buffer is safe here.
  const std::tm* local = std::localtime(&when);
  if (local == nullptr) return false;
  out = *local;
  return true;
#else
  // Unlike localtime, which looks up TZ and the zone file again each time.
  return localtime_r(&when, &out) != nullptr;
#endif
}

// localtime_r need not read the zone itself, so this has to run before local times are asked for
// and again if TZ changes.
void takeLocalZone() {
#ifndef _WIN32
  tzset();
#endif
}

WallTime localWallTime(long long seconds) {
  std::tm local{};
  if (!localCalendar(static_cast<std::time_t>(seconds), local)) return utcWallTime(seconds);
  // The C library counts years from 1900 and months from 0.
  return WallTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Writes 20 characters and no ending zero, so the caller must go by the returned length.
std::size_t iso8601Utc(long long seconds, char (&text)[24]) {
  WallTime t = utcWallTime(seconds);
  int y = t.year < 0 ? 0 : t.year % 10000;
  auto put = [&](std::size_t at, int value) {
    text[at] = static_cast<char>('0' + value / 10 % 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
  };
  put(0, y / 100);
  put(2, y % 100);
  text[4] = '-';
  put(5, t.month);
  text[7] = '-';
  put(8, t.day);
  text[10] = 'T';
  put(11, t.hour);
  text[13] = ':';
  put(14, t.minute);
  text[16] = ':';
  put(17, t.second);
  text[19] = 'Z';
  return 20;
}

std::string iso8601Utc(long long seconds) {
  char text[24];
  return std::string(text, iso8601Utc(seconds, text));
}

}  // namespace briskole
