/*
 * Checks the calendar against known dates and against itself: day counts and dates are converted
 * both ways, over a table and over every day of eight centuries, then the digit helpers, UTC text
 * and weekdays. The last test, POSIX only, changes TZ for the whole process and puts it back.
 */
#include "base/calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace briskole {
namespace {

TEST(Calendar, DaysAndDatesBothWays) {
  struct Case {
    std::int64_t days;
    CivilDate date;
  } cases[] = {
      {0, {1970, 1, 1}},         {-1, {1969, 12, 31}},       {11016, {2000, 2, 29}}, {-25509, {1900, 2, 28}},
      {-25508, {1900, 3, 1}},    {-135081, {1600, 2, 29}},   {47541, {2100, 3, 1}},  {-719162, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    CivilDate date = civilFromDays(c.days);
    EXPECT_EQ((std::vector<std::int64_t>{date.year, date.month, date.day}),
              (std::vector<std::int64_t>{c.date.year, c.date.month, c.date.day}));
    EXPECT_EQ(daysFromCivil(c.date.year, c.date.month, c.date.day), c.days);
  }
  // Day after day across four centuries either side of 1970, each date
  // within its month and the next day's date the one after it.
  CivilDate before = civilFromDays(-146097 - 1);
  // Starts one day after `before`, so each step has a predecessor to compare with.
  for (std::int64_t days = -146097; days <= 146097; ++days) {
    CivilDate date = civilFromDays(days);
    bool next = date.day == before.day + 1 && date.month == before.month && date.year == before.year;
    // Leaves the day to nextMonth, which requires the first after the last day of December.
    bool newYear = date.month == 1 && before.month == 12 && date.year == before.year + 1;
    bool nextMonth = date.day == 1 && before.day == daysInMonth(before.year, before.month) &&
                     (date.month == before.month + 1 ? date.year == before.year : newYear);
    // Stops at the first wrong day; otherwise one slip could be reported for up to 292,195 days.
    ASSERT_TRUE(next || nextMonth) << days;
    ASSERT_EQ(daysFromCivil(date.year, date.month, date.day), days);
    before = date;
  }
}

// 1900 and 2000 tell the century rule from the 400-year rule.
TEST(Calendar, DaysInMonth) {
  struct Case {
    std::int64_t year;
    unsigned month, days;
  } cases[] = {{1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2026, 2, 28}, {2026, 1, 31}, {2026, 4, 30}, {2026, 12, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(daysInMonth(c.year, c.month), c.days);
  }
}

// A null twoDigits skips that check: appendTwoDigits takes 0 or more, while a negative year
// becomes 0000.
TEST(Calendar, TwoDigitsAndYears) {
  struct Case {
    int value;
    char pad;
    const char* twoDigits;
    const char* year;
  } cases[] = {{0, '0', "00", "0000"}, {5, '0', "05", "0005"}, {5, ' ', " 5", "0005"}, {42, '0', "42", "0042"},
               {999, '0', "99", "0999"}, {2026, '0', "26", "2026"}, {12026, '0', "26", "2026"}, {-5, '0', nullptr, "0000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    if (c.twoDigits != nullptr) {
      std::string two;
      appendTwoDigits(two, c.value, c.pad);
      EXPECT_EQ(two, c.twoDigits);
    }
    std::string year;
    appendFourDigitYear(year, c.value);
    EXPECT_EQ(year, c.year);
  }
}

// Second -1 tests rounding down before 1970; 951782400 is day 11016, a leap day.
TEST(Calendar, UtcFromSeconds) {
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
TEST(Calendar, LocalTimeInTheZoneLastTaken) {
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate what getenv returned.
  std::string before = saved != nullptr ? saved : "";
  setenv("TZ", "UTC0", 1);
  takeLocalZone();
  WallTime utc = localWallTime(0);
  EXPECT_EQ((std::vector<int>{utc.year, utc.month, utc.day, utc.hour}), (std::vector<int>{1970, 1, 1, 0}));
  // EST5 is five hours behind UTC without daylight saving, so moment 0 is 19:00 on Wednesday,
  // 1969-12-31.
  setenv("TZ", "EST5", 1);
  takeLocalZone();
  WallTime east = localWallTime(0);
  EXPECT_EQ((std::vector<int>{east.year, east.month, east.day, east.weekday, east.hour}),
            (std::vector<int>{1969, 12, 31, 3, 19}));
  // An unset TZ is not an empty one, so only the pointer's nullness is tested here.
  if (saved != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Later tests in this process would otherwise convert in EST5.
  takeLocalZone();
}
#endif

}  // namespace
}  // namespace briskole
