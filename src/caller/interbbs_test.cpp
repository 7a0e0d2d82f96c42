#include "caller/interbbs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace briskole {
namespace {

TEST(Rot47, Table) {
  struct Case {
    std::string plain;
    std::string sent;
  } cases[] = {
      {"Jane Doe", "y2?6 s@6"},
      {"21:1/100", "a`i`^`__"},
      {"09:41p", "_hic`A"},
      {"!~", "PO"},                                  // both ends of the range
      {"\x80\xFF\t \x7F", "\x80\xFF\t \x7F"},        // outside it nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(rot47(c.plain), c.sent);
    EXPECT_EQ(rot47(c.sent), c.plain);
  }
}

IlcFields janeAtA() { return {"Jane Doe", "Lab BBS A", "24/12/26", "09:41p", "Localhost, Earth", "Linux", "21:1/100"}; }

TEST(IlcBody, IsSevenRot47LinesBetweenTheMarkers) {
  EXPECT_EQ(ilcBody(janeAtA()), ">>> BEGIN\ry2?6 s@6\r{23 qq$ p\rac^`a^ae\r_hic`A\r{@42=9@DE[ t2CE9\r{:?FI\r"
                                "a`i`^`__\r>>> END\r");
}

TEST(IlcBody, ParseTable) {
  std::string seven = "y2?6 s@6\r{23 qq$ p\rac^`a^ae\r_hic`A\r{@42=9@DE[ t2CE9\r{:?FI\ra`i`^`__\r";
  std::string lf = seven;
  std::replace(lf.begin(), lf.end(), '\r', '\n');
  std::string crlf;
  for (char c : seven) crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
  struct Case {
    const char* name;
    std::string text;
    bool parsed;
  } cases[] = {
      {"CR line ends", ">>> BEGIN\r" + seven + ">>> END\r", true},
      {"LF line ends", ">>> BEGIN\n" + lf + ">>> END\n", true},
      {"CR LF line ends", ">>> BEGIN\r\n" + crlf + ">>> END\r\n", true},
      {"lines before, tear line and origin after, no end after END",
       "hello\r>>> BEGIN\r" + seven + ">>> END\r\r---\r * Origin: Lab node a (21:1/100)\r", true},
      {"six fields", ">>> BEGIN\r" + seven.substr(seven.find('\r') + 1) + ">>> END\r", false},
      {"eight fields", ">>> BEGIN\r" + seven + "x\r>>> END\r", false},
      {"no END", ">>> BEGIN\r" + seven, false},
      {"no BEGIN", seven + ">>> END\r", false},
      {"a marker with a blank after it", ">>> BEGIN \r" + seven + ">>> END\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<IlcFields> got = parseIlcBody(c.text);
    ASSERT_EQ(got.has_value(), c.parsed);
    if (got) EXPECT_EQ(*got, janeAtA());
  }
}

TEST(IlcMinutes, Table) {
  constexpr std::int64_t kDay = 24 * 60;
  const std::int64_t christmas26 = 20812 * kDay;  // 25 December 2026
  struct Case {
    const char* date;
    const char* time;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"12/25/26", "12:00p", christmas26 + 12 * 60},  // mm/dd/yy
      {"25/12/26", "12:00p", christmas26 + 12 * 60},  // dd/mm/yy: the first number is over 12
      {"12/25/26", "12:05a", christmas26 + 5},        // five past midnight
      {"12/25/26", "09:41p", christmas26 + 21 * 60 + 41},
      {"12/25/26", "9:41P", christmas26 + 21 * 60 + 41},
      {"12/25/26", "01:00a", christmas26 + 60},
      {"12/25/26", "21:41", christmas26 + 21 * 60 + 41},  // 24-hour
      {"12/25/26", "00:00", christmas26},
      {"1/2/80", "00:00", 3653 * kDay},                   // 2 January 1980
      {"02/29/24", "00:00", 19782 * kDay},                // a leap day
      {"12/31/99", "00:00", 10956 * kDay},                // 99 is 1999
      {"02/29/26", "00:00", std::nullopt},
      {"13/13/26", "00:00", std::nullopt},
      {"00/10/26", "00:00", std::nullopt},
      {"12/25/2026", "00:00", std::nullopt},
      {"12-25-26", "00:00", std::nullopt},
      {"12/25/26", "13:00p", std::nullopt},
      {"12/25/26", "00:00a", std::nullopt},
      {"12/25/26", "24:00", std::nullopt},
      {"12/25/26", "12:60", std::nullopt},
      {"12/25/26", "12:5", std::nullopt},
      {"12/25/26", "12:05pm", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    EXPECT_EQ(ilcMinutes(c.date, c.time), c.want);
  }
}

TEST(IlcPostTime, TwelveHourTimesAndMonthFirstDates) {
  struct Case {
    int hour, minute;
    const char* time;
  } cases[] = {{0, 5, "12:05a"}, {11, 59, "11:59a"}, {12, 0, "12:00p"}, {21, 41, "09:41p"}};
  for (const Case& c : cases) {
    WallTime local{2026, 1, 7, 3, c.hour, c.minute, 0};
    SCOPED_TRACE(c.time);
    EXPECT_EQ(ilcTime(local), c.time);
    EXPECT_EQ(ilcDate(local), "01/07/26");
    EXPECT_EQ(ilcMinutes(ilcDate(local), ilcTime(local)), wallClockMinutes(local));
  }
}

IlcFields entry(std::string user, std::string bbs, std::string date, std::string time) {
  return {std::move(user), std::move(bbs), std::move(date), std::move(time), "", "", ""};
}

std::vector<std::string> users(const std::vector<IlcEntry>& entries) {
  std::vector<std::string> out;
  for (const IlcEntry& e : entries) out.push_back(e.fields.user);
  return out;
}

TEST(IlcEntries, NewestFirstWithoutFutureOrUnreadableOrTwice) {
  std::int64_t now = *ilcMinutes("12/24/26", "12:00p");
  std::vector<IlcFields> oldestFirst = {
      entry("old", "A", "12/01/26", "10:00a"),
      entry("tomorrow", "A", "12/25/26", "12:00p"),     // a day ahead: kept
      entry("too far", "B", "12/25/26", "12:01p"),      // more than a day ahead
      entry("noon", "A", "24/12/26", "12:00p"),
      entry("noon", "A", "12/24/26", "12:00p"),          // the same, posted again in the other order
      entry("noon", "B", "12/24/26", "12:00p"),          // another board's caller of that name
      entry("bad date", "A", "12/32/26", "12:00p"),
      entry("bad time", "A", "12/24/26", "25:00"),
      entry("later post, same minute", "C", "12/24/26", "12:00"),
  };
  EXPECT_EQ(users(ilcEntries(oldestFirst, now, 15)),
            (std::vector<std::string>{"tomorrow", "later post, same minute", "noon", "noon", "old"}));
  EXPECT_EQ(users(ilcEntries(oldestFirst, now, 2)), (std::vector<std::string>{"tomorrow", "later post, same minute"}));
  EXPECT_TRUE(ilcEntries({}, now, 15).empty());
}

}  // namespace
}  // namespace briskole
