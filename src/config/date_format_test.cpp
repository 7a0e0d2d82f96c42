/*
 * Runs each known conversion on fixed moments and checks that badConversion names the first
 * unknown one. Every good format is also formatted without a moment, which ties the blank width to
 * the real text.
 */
#include "config/date_format.h"

#include <gtest/gtest.h>

#include <string>

namespace briskole {
namespace {

// Thursday 2026-12-24 09:05:07, and an afternoon on the first of a month.
constexpr WallTime kMorning{2026, 12, 24, 4, 9, 5, 7};
// Hour 13 tells %H from %I, and day 1 tells the zero of %d from the blank of %e.
constexpr WallTime kAfternoon{2007, 3, 1, 4, 13, 0, 0};
// Hour 0 has to show as 12 under %I, and weekday 0 is the first name of its table.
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
    // formatWallTime takes only accepted formats, so each row proves that first.
    EXPECT_EQ(badConversion(c.format), "");
    EXPECT_EQ(formatWallTime(c.format, c.moment), c.want);
    // An unknown moment is blanks of the same width.
    EXPECT_EQ(formatWallTime(c.format, std::nullopt), std::string(std::string_view(c.want).size(), ' '));
  }
}

// "%-d" gives "%-", since the result is the percent sign and one byte, not the whole strftime
// form.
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

}  // namespace
}  // namespace briskole
