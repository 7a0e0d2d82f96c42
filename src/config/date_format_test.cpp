/*
 * Checks the fixed-width date and time text, the search for unknown conversions, and the way from
 * seconds since 1970 to UTC and local wall time. The first three tests are tables whose rows run
 * under SCOPED_TRACE, so a failing row is named by its format or wanted text. The local-time test
 * changes TZ for the whole process and puts it back, and is left out on Windows.
 */
#include "config/date_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace briskole {
namespace {

// Thursday 2026-12-24 09:05:07, and an afternoon on the first of a month.
constexpr WallTime kMorning{2026, 12, 24, 4, 9, 5, 7};
// Its single digits show the padding: day 1 is "01" with %d but " 1" with %e, and hour 13 is "01"
// with %I.
constexpr WallTime kAfternoon{2007, 3, 1, 4, 13, 0, 0};
constexpr WallTime kMidnight{2000, 1, 9, 0, 0, 30, 0};

TEST(DateFormat, EachConversion) {
  struct Case {
    const char* format;
    WallTime moment;
    const char* want;
  } cases[] = {
      {"%Y", kMorning, "2026"},       {"%y", kAfternoon, "07"},      {"%m", kAfternoon, "03"},
      {"%d", kAfternoon, "01"},       {"%e", kAfternoon, " 1"},      {"%e", kMorning, "24"},
      {"%b", kAfternoon, "Mar"},      {"%b", kMorning, "Dec"},       {"%a", kMorning, "Thu"},
      {"%a", kMidnight, "Sun"},       {"%H", kMorning, "09"},        {"%H", kAfternoon, "13"},
      {"%I", kAfternoon, "01"},       {"%I", kMidnight, "12"},       {"%M", kMorning, "05"},
      {"%p", kMorning, "AM"},         {"%p", kAfternoon, "PM"},      {"%%", kMorning, "%"},
      {kDefaultDateFormat, kMorning, "12/24/26"},                    {kDefaultTimeFormat, kMorning, "09:05"},
      {"%a, %e %b %Y %I:%M %p", kAfternoon, "Thu,  1 Mar 2007 01:00 PM"},
      {"100%% at %H", kMorning, "100% at 09"},                       {"", kMorning, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Comes first because formatWallTime takes only a format that badConversion accepts.
    EXPECT_EQ(badConversion(c.format), "");
    EXPECT_EQ(formatWallTime(c.format, c.moment), c.want);
    // An unknown moment is blanks of the same width.
    EXPECT_EQ(formatWallTime(c.format, std::nullopt), std::string(std::string_view(c.want).size(), ' '));
  }
}

// "%%" is used up as a pair, so "%%%" leaves one lone "%". A bad conversion is reported as two
// bytes at most: "%-d" gives "%-".
TEST(DateFormat, BadConversions) {
  struct Case {
    const char* format;
    const char* bad;
  } cases[] = {{"%Z", "%Z"}, {"%d.%m.%G", "%G"}, {"%H%", "%"}, {"%", "%"}, {"%%%", "%"}, {"%S", "%S"}, {"%-d", "%-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(badConversion(c.format), c.bad);
  }
}

// Second -1 has to fall back into 1969 rather than round toward 1970, and 951782400 is the leap
// day of a century year that has one.
TEST(DateFormat, UtcFromSeconds) {
  struct Case {
    long long seconds;
    const char* want;
    int weekday;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z", 4},
      {-1, "1969-12-31T23:59:59Z", 3},
      {951782400, "2000-02-29T00:00:00Z", 2},
      {1798112547, "2026-12-24T11:42:27Z", 4},
      {4102444799, "2099-12-31T23:59:59Z", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(iso8601Utc(c.seconds), c.want);
    EXPECT_EQ(utcWallTime(c.seconds).weekday, c.weekday);
  }
}

#ifndef _WIN32
// The zone is taken once and kept; takeLocalZone() takes a changed one, as
// a watch does before each update.
TEST(DateFormat, LocalTimeInTheZoneLastTaken) {
  const char* saved = std::getenv("TZ");
  // A copy, since the setenv calls below may make the pointer from getenv stale.
  std::string before = saved != nullptr ? saved : "";
  setenv("TZ", "UTC0", 1);
  takeLocalZone();
  WallTime utc = localWallTime(0);
  EXPECT_EQ((std::vector<int>{utc.year, utc.month, utc.day, utc.hour}), (std::vector<int>{1970, 1, 1, 0}));
  setenv("TZ", "EST5", 1);
  takeLocalZone();
  WallTime east = localWallTime(0);
  // EST5 in a POSIX TZ is five hours behind UTC, so second 0 is 19:00 on the day before, a
  // Wednesday (3).
  EXPECT_EQ((std::vector<int>{east.year, east.month, east.day, east.weekday, east.hour}),
            (std::vector<int>{1969, 12, 31, 3, 19}));
  if (saved != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Restoring TZ alone does not change the zone already taken; without this, later tests in the
  // process would still convert in EST5.
  takeLocalZone();
}
#endif

}  // namespace
}  // namespace briskole
