/*
 * Pins down how a last call travels between boards: rot47 encodes its fields into a message body,
 * parseIlcText turns such a text back into an IlcRecord, ilcEntries dates, filters and orders the
 * records, and ilcBoards sums the entries up by board. The helpers build records and named-form
 * texts, so that a case states little more than what it is about. The clock is passed in as a
 * fixed minute with a UTC conversion, so the lists don't depend on the day or the zone the tests
 * run in.
 */
#include "caller/interbbs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace briskole {
namespace {

// rot47 moves a byte from ! to ~ by 47 places within that range of 94, so two turns bring it back
// and one function both encodes and decodes. J is at place 41, moves to 88 and becomes y; ~ is at
// 93, and 140 less 94 is 46, which is O.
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

// The fields are user, board, date, time, place, system and address. The date starts with 24, so
// it can be read day first alone.
IlcFields janeAtA() { return {"Jane Doe", "Lab BBS A", "24/12/26", "09:41p", "Localhost, Earth", "Linux", "21:1/100"}; }

// The markers go out plain and the seven fields encoded, with a CR after each of the nine lines.
// The date is sent as given: ac^`a^ae is 24/12/26, not turned to month first.
TEST(IlcBody, IsSevenRot47LinesBetweenTheMarkers) {
  EXPECT_EQ(ilcBody(janeAtA()), ">>> BEGIN\ry2?6 s@6\r{23 qq$ p\rac^`a^ae\r_hic`A\r{@42=9@DE[ t2CE9\r{:?FI\r"
                                "a`i`^`__\r>>> END\r");
}

// The named form's two lines for `names` and `values`, as they are sent.
std::string named(const std::string& names, const std::string& values, const std::string& quote = "") {
  // The quote goes before lines already encoded, so a parser has to take it off before decoding;
  // left on, it would be decoded into part of the first name or value.
  return quote + "BEGIN\r" + quote + rot47(names) + "\r" + quote + rot47(values) + "\r" + quote + "END\r";
}

// In the order of janeValues below. client, door and url have no place in the record namedJane
// expects, so a text with these names also shows that such columns are passed over.
const char kNames[] = "epoch|alias|city|country|client|door|bbs|url|system";

// What the parser makes of a named-form text: city and country joined into one place, date and
// time left empty because unixTime stands in for them, and no address.
IlcRecord namedJane(std::int64_t epoch = 1798113660) {
  IlcRecord r;
  r.fields = {"Jane Doe", "Lab BBS A", "", "", "Kiel, Germany", "Linux", ""};
  r.format = IlcFormat::namedFields;
  r.unixTime = epoch;
  return r;
}

// An empty want means that the text is refused. Two or seven lines between the markers make a
// record; three, six or eight don't. With two lines the names decide where a value goes, so both
// lines need the same number of columns, and epoch, alias and bbs must be among them.
TEST(IlcText, ParseTable) {
  std::string seven = "y2?6 s@6\r{23 qq$ p\rac^`a^ae\r_hic`A\r{@42=9@DE[ t2CE9\r{:?FI\ra`i`^`__\r";
  std::string lf = seven;
  std::replace(lf.begin(), lf.end(), '\r', '\n');
  std::string crlf;
  // Splitting at both bytes of these line ends would give an empty line after each field, fourteen
  // lines in place of seven, and the text would be refused.
  for (char c : seven) crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
  const std::string janeValues = "1798113660|Jane Doe|Kiel|Germany|NetRunner|none|Lab BBS A|bbs.example|Linux";
  IlcRecord seventh;
  seventh.fields = janeAtA();
  IlcRecord mike = seventh;
  mike.fields.user = "mike";
  IlcRecord noCountry = namedJane();
  noCountry.fields.location = "Kiel";
  IlcRecord longPlace = namedJane();
  longPlace.fields.location = std::string(80, 'c') + ", " + std::string(80, 'd');
  // The joined place is 162 bytes long; cut to 80 it is eighty times c, with the comma and the
  // country gone. Both values keep to the bound by themselves, so the text is accepted, while a
  // single value of 81 bytes is refused.
  longPlace.fields.location.resize(80);
  struct Case {
    const char* name;
    std::string text;
    std::optional<IlcRecord> want;
  } cases[] = {
      {"CR line ends", ">>> BEGIN\r" + seven + ">>> END\r", seventh},
      {"LF line ends", ">>> BEGIN\n" + lf + ">>> END\n", seventh},
      {"CR LF line ends", ">>> BEGIN\r\n" + crlf + ">>> END\r\n", seventh},
      {"lines before, tear line and origin after, no end after END",
       "hello\r>>> BEGIN\r" + seven + ">>> END\r\r---\r * Origin: Lab node a (21:1/100)\r", seventh},
      {"markers quoted otherwise", "> BEGIN\r" + seven + "END\r", seventh},
      // rot47 makes "m" a ">": the seven lines are taken as they stand.
      {"a field that starts with >", ">>> BEGIN\r" + rot47("mike") + "\r" + seven.substr(seven.find('\r') + 1) +
                                         ">>> END\r", mike},
      {"six fields", ">>> BEGIN\r" + seven.substr(seven.find('\r') + 1) + ">>> END\r", std::nullopt},
      {"eight fields", ">>> BEGIN\r" + seven + "x\r>>> END\r", std::nullopt},
      {"no END", ">>> BEGIN\r" + seven, std::nullopt},
      {"no BEGIN", seven + ">>> END\r", std::nullopt},
      {"a marker with a blank after it", ">>> BEGIN \r" + seven + ">>> END\r", std::nullopt},
      {"a field of 80 bytes", ">>> BEGIN\r" + std::string(80, 'x') + "\r" + seven.substr(seven.find('\r') + 1) +
                                  ">>> END\r",
       [&] {
         IlcRecord r = seventh;
         // The line is sent as x, so the field is its decoded form, eighty times I. 80 bytes is
         // the longest field that passes.
         r.fields.user = rot47(std::string(80, 'x'));
         return r;
       }()},
      {"a field of 81 bytes", ">>> BEGIN\r" + std::string(81, 'x') + "\r" + seven.substr(seven.find('\r') + 1) +
                                  ">>> END\r",
       std::nullopt},
      {"named fields", named(kNames, janeValues), namedJane()},
      {"named fields quoted, LF ends", [&] {
         // The quote has to come off the marker lines and the field lines alike, here with LF ends
         // as well.
         std::string t = named(kNames, janeValues, ">> ");
         std::replace(t.begin(), t.end(), '\r', '\n');
         return t;
       }(), namedJane()},
      {"named fields reordered, names in any case, extra ones",
       named("BBS|Alias|shoe|Epoch|system|country|city", "Lab BBS A|Jane Doe|42|1798113660|Linux|Germany|Kiel"),
       namedJane()},
      {"named fields without a country",
       named("epoch|alias|bbs|city|system", "1798113660|Jane Doe|Lab BBS A|Kiel|Linux"), noCountry},
      {"a long city and country cut to the bound",
       named("epoch|alias|bbs|city|country|system",
             "1798113660|Jane Doe|Lab BBS A|" + std::string(80, 'c') + "|" + std::string(80, 'd') + "|Linux"),
       longPlace},
      {"named fields: a value fewer", named(kNames, "1798113660|Jane Doe|Kiel|Germany|x|y|Lab BBS A|Linux"),
       std::nullopt},
      {"named fields: no epoch", named("alias|bbs", "Jane Doe|Lab BBS A"), std::nullopt},
      {"named fields: no alias", named("epoch|bbs", "1798113660|Lab BBS A"), std::nullopt},
      {"named fields: no bbs", named("epoch|alias", "1798113660|Jane Doe"), std::nullopt},
      {"named fields: an epoch that is no number", named("epoch|alias|bbs", "17981x3660|Jane Doe|Lab BBS A"),
       std::nullopt},
      {"named fields: a negative epoch", named("epoch|alias|bbs", "-5|Jane Doe|Lab BBS A"), std::nullopt},
      {"named fields: an epoch past any clock", named("epoch|alias|bbs", std::string(30, '9') + "|Jane Doe|Lab BBS A"),
       std::nullopt},
      {"named fields: a value of 81 bytes", named("epoch|alias|bbs", "1798113660|" + std::string(81, 'J') + "|B"),
       std::nullopt},
      {"three lines", "BEGIN\r" + rot47(kNames) + "\r" + rot47(janeValues) + "\rx\rEND\r", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<IlcRecord> got = parseIlcText(c.text);
    // Ends the test when just one of the two is empty, so the comparison below never reads an
    // empty want.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

// Sender and subject must both match in full, so a longer subject fails. The message has no
// receiver or text, as when readJamArea asks its filter, which runs before those are filled in.
TEST(IlcText, OfEitherFormByItsSenderAndSubjectCaseAside) {
  struct Case {
    const char* sender;
    const char* subject;
    bool record;
  } cases[] = {
      {"ibbslastcall", "ibbslastcall-data", true},
      {"IBBSLastCall", "IBBSLastCall-Data", true},
      {"IBBSLASTCALL", "ibbslastcall-DATA", true},
      {"Jane", "ibbslastcall-data", false},
      {"ibbslastcall", "ibbslastcall-data2", false},
      {"ibbslastcall", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sender) + " / " + c.subject);
    JamMessage m;
    m.sender = c.sender;
    m.subject = c.subject;
    EXPECT_EQ(isIlcMessage(m), c.record);
  }
}

// Minutes count from 1970 on the wall clock as written, with no zone. 25 December 2026 is day
// 20812, so 12:00p that day is 20812 * 1440 + 720 = 29,970,000.
TEST(IlcMinutes, Table) {
  constexpr std::int64_t kDay = 24 * 60;
  const std::int64_t christmas26 = 20812 * kDay;  // 25 December 2026
  const std::int64_t march1st27 = 20878 * kDay;   // 1 March 2027
  const std::int64_t january3rd27 = 20821 * kDay;
  struct Case {
    const char* date;
    const char* time;
    // Read as month, day, year. A date with the year in front is taken as year, month, day and
    // belongs here, with dayFirst left empty.
    std::optional<std::int64_t> monthFirst;
    // Read as day, month, year. 03/01/27 fills both fields, 1 March and 3 January; 25/12/26 fills
    // this one alone, as there is no month 25. A bad time such as 13:00p empties both.
    std::optional<std::int64_t> dayFirst;
  } cases[] = {
      {"12/25/26", "12:00p", christmas26 + 12 * 60, std::nullopt},  // mm/dd/yy
      {"25/12/26", "12:00p", std::nullopt, christmas26 + 12 * 60},  // dd/mm/yy: the first number is over 12
      {"03/01/27", "00:00", march1st27, january3rd27},              // either
      {"12/25/26", "12:05a", christmas26 + 5, std::nullopt},        // five past midnight
      {"12/25/26", "09:41p", christmas26 + 21 * 60 + 41, std::nullopt},
      {"12/25/26", "9:41P", christmas26 + 21 * 60 + 41, std::nullopt},
      {"12/25/26", "01:00a", christmas26 + 60, std::nullopt},
      {"12/25/26", "21:41", christmas26 + 21 * 60 + 41, std::nullopt},  // 24-hour
      {"12/25/26", "21:41:59", christmas26 + 21 * 60 + 41, std::nullopt},
      {"12/25/26", "09:41:07p", christmas26 + 21 * 60 + 41, std::nullopt},
      {"12/25/26", "00:00", christmas26, std::nullopt},
      {"12/25/2026", "00:00", christmas26, std::nullopt},                // four-digit years
      {"25.12.2026", "00:00", std::nullopt, christmas26},
      {"12-25-26", "00:00", christmas26, std::nullopt},
      {"03.01.27", "00:00", march1st27, january3rd27},
      {"2026-12-25", "00:00", christmas26, std::nullopt},                // a year first: then the month
      {"2026/1/3", "00:00", january3rd27 - 365 * kDay, std::nullopt},
      {"1/2/80", "00:00", 3653 * kDay, 3683 * kDay},                      // 2 January or 1 February 1980
      {"02/29/24", "00:00", 19782 * kDay, std::nullopt},                  // a leap day
      {"12/31/99", "00:00", 10956 * kDay, std::nullopt},                  // 99 is 1999
      {"02/29/26", "00:00", std::nullopt, std::nullopt},
      {"13/13/26", "00:00", std::nullopt, std::nullopt},
      {"00/10/26", "00:00", std::nullopt, std::nullopt},
      {"12/25/026", "00:00", std::nullopt, std::nullopt},
      {"12/25/20266", "00:00", std::nullopt, std::nullopt},
      {"12/25-26", "00:00", std::nullopt, std::nullopt},
      {"12 25 26", "00:00", std::nullopt, std::nullopt},
      {"2026-12-2026", "00:00", std::nullopt, std::nullopt},
      {"202-12-25", "00:00", std::nullopt, std::nullopt},
      {"12/25/26", "13:00p", std::nullopt, std::nullopt},
      {"12/25/26", "00:00a", std::nullopt, std::nullopt},
      {"12/25/26", "24:00", std::nullopt, std::nullopt},
      {"12/25/26", "12:60", std::nullopt, std::nullopt},
      {"12/25/26", "12:5", std::nullopt, std::nullopt},
      {"12/25/26", "12:05:60", std::nullopt, std::nullopt},
      {"12/25/26", "12:05:5", std::nullopt, std::nullopt},
      {"12/25/26", "12:05pm", std::nullopt, std::nullopt},
      {"", "", std::nullopt, std::nullopt},
  };
  // The rows fix these rules: both separators are the same character; a year has two or four
  // digits, with 80 and 99 in the 1900s and 27 in the 2000s; an a or p needs an hour from 1 to 12;
  // seconds are checked, then dropped.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    IlcDateReadings got = ilcDateReadings(c.date, c.time);
    EXPECT_EQ(got.monthFirst, c.monthFirst);
    EXPECT_EQ(got.dayFirst, c.dayFirst);
    // Where two readings exist, ilcMinutes answers with month first, so 03/01/27 is 1 March; day
    // first is the fallback.
    EXPECT_EQ(ilcMinutes(c.date, c.time), c.monthFirst ? c.monthFirst : c.dayFirst);
  }
}

// Writes a local time and reads it back. 01/07/26 could also be 1 July; it returns as 7 January
// because ilcDate writes month first and ilcMinutes prefers that order, so the two must change
// together. Hours 0 and 12 are the edges of the 12-hour clock: both are written 12, with a and
// with p.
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

IlcRecord entry(std::string user, std::string bbs, std::string date, std::string time, std::string address = "",
                std::uint32_t dateWritten = 0) {
  IlcRecord r;
  // Place and system stay empty, and the format keeps its default, which the tests below count as
  // the seven-line form.
  r.fields = {std::move(user), std::move(bbs), std::move(date), std::move(time), "", "", std::move(address)};
  // 0 stands for no date written; an ambiguous date must then be settled by the board's other
  // posts or by month first.
  r.dateWritten = dateWritten;
  return r;
}

std::vector<std::string> users(const std::vector<IlcEntry>& entries) {
  std::vector<std::string> out;
  for (const IlcEntry& e : entries) out.push_back(e.fields.user);
  return out;
}

// Unix times as the wall clock of a board on UTC.
std::int64_t utcMinutes(std::int64_t unixTime) { return unixTime / 60; }

TEST(IlcEntries, NewestFirstWithoutFutureOrUnreadableOrTwice) {
  // The limit is one day past this minute: 25 December at noon is 1440 minutes on and kept, 12:01p
  // is 1441 and dropped.
  IlcClock clock{*ilcMinutes("12/24/26", "12:00p"), utcMinutes};
  std::vector<IlcRecord> oldestFirst = {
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
  IlcCounts counts;
  // Within one minute the later post comes first, so the last record stands before both noons.
  // Board A's two noon posts share user, board and minute and leave one entry; board B's is
  // another caller.
  EXPECT_EQ(users(ilcEntries(oldestFirst, clock, counts)),
            (std::vector<std::string>{"tomorrow", "later post, same minute", "noon", "noon", "old"}));
  // The nine records are accounted for: five entries, one ahead, two unreadable and one repeated.
  EXPECT_EQ(counts.ahead, 1u);
  EXPECT_EQ(counts.unreadable, 2u);
  EXPECT_EQ(counts.repeated, 1u);
  EXPECT_EQ(counts.entries[0], 5u);
  // Counts the entries kept: the post dropped as too far ahead was month first too, yet isn't
  // among the 5.
  EXPECT_EQ(counts.monthFirst, 5u);
  IlcCounts none;
  EXPECT_TRUE(ilcEntries({}, clock, none).empty());
}

// A date of days 1-12 reads both ways: the message's own date decides,
// then the board's other posts, then month first.
TEST(IlcEntries, EachDateInTheOrderItsPosterWrote) {
  // JAM dates: seconds since 1970 on the poster's wall clock.
  auto written = [](const char* date, const char* time) {
    // Takes the month-first reading, so these dates are given as mm/dd/yy, and they must be
    // readable for the star to be valid. 01/03/27 at 09:05p is minute 29,983,505, second
    // 1,799,010,300, which fits in 32 bits.
    return static_cast<std::uint32_t>(*ilcMinutes(date, time) * 60);
  };
  // Later than either reading of the dates below, so no entry is dropped as ahead and the choice
  // of reading is tested alone.
  IlcClock clock{*ilcMinutes("03/10/27", "12:00p"), utcMinutes};
  struct Case {
    const char* name;
    // The entry under test has the user a and comes last. A post before it with a day over 12
    // shows its board's order, and the address is part of what a board is: A at 21:1/2 tells
    // nothing of A at 21:1/1.
    std::vector<IlcRecord> oldestFirst;
    const char* listedAs;  // the newest entry's date, month first
    // The other posts count too: 25/12/26 and 03/01/27, both read day first, give 0 and 2.
    std::size_t monthFirst, dayFirst;
  } cases[] = {
      {"3 January, written that day", {entry("a", "A", "03/01/27", "09:00p", "21:1/1", written("01/03/27", "09:05p"))},
       "01/03/27", 0, 1},
      {"1 March, written that day", {entry("a", "A", "03/01/27", "09:00p", "21:1/1", written("03/01/27", "09:05p"))},
       "03/01/27", 1, 0},
      {"3 January in four digits and dots", {entry("a", "A", "03.01.2027", "21:00", "21:1/1",
                                                   written("01/03/27", "09:05p"))},
       "01/03/27", 0, 1},
      {"no date written: the board's other post is dd/mm",
       {entry("b", "A", "25/12/26", "09:00p", "21:1/1"), entry("a", "A", "03/01/27", "09:00p", "21:1/1")},
       "01/03/27", 0, 2},
      {"no date written: another board's dd/mm tells nothing of this one",
       {entry("b", "A", "25/12/26", "09:00p", "21:1/2"), entry("a", "A", "03/01/27", "09:00p", "21:1/1")},
       "03/01/27", 1, 1},
      {"no date written: a board seen both ways tells nothing",
       {entry("c", "A", "12/25/26", "09:00p", "21:1/1"), entry("b", "A", "26/12/26", "09:00p", "21:1/1"),
        entry("a", "A", "03/01/27", "09:00p", "21:1/1")},
       "03/01/27", 2, 1},
      {"no date written, nothing known: month first", {entry("a", "A", "03/01/27", "09:00p", "21:1/1")}, "03/01/27",
       1, 0},
      {"the same day either way", {entry("a", "A", "03/03/27", "09:00p", "21:1/1", written("01/01/27", "09:00p"))},
       "03/03/27", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IlcCounts counts;
    std::vector<IlcEntry> entries = ilcEntries(c.oldestFirst, clock, counts);
    ASSERT_FALSE(entries.empty());
    const IlcEntry* a = nullptr;
    for (const IlcEntry& e : entries) {
      if (e.fields.user == "a") a = &e;
    }
    ASSERT_NE(a, nullptr);
    // For a message written on 3 January at 09:05p, the day-first reading is 5 minutes before it
    // and the month-first one nearly 57 days after, so the entry is 3 January. 03/03/27 is one day
    // in both orders and counts as month first.
    EXPECT_EQ(a->minutes, *ilcMinutes(c.listedAs, "09:00p"));
    EXPECT_EQ(counts.monthFirst, c.monthFirst);
    EXPECT_EQ(counts.dayFirst, c.dayFirst);
  }
}

TEST(IlcEntries, BothFormsAreEntriesOfOneList) {
  // The named form's epoch on this board's clock: 1798113660 is
  // 24 December 2026, 12:01 UTC.
  IlcClock clock{*ilcMinutes("12/24/26", "12:00p"), utcMinutes};
  IlcRecord seven = entry("Jane Doe", "Lab BBS A", "12/24/26", "12:01p");
  IlcRecord later = entry("Joe", "Lab BBS A", "12/24/26", "12:30p");
  IlcRecord ahead = namedJane(1798113660 + 2 * 86400);
  IlcCounts counts;
  // seven comes after namedJane and so replaces it, although only the named record has a place:
  // place and form are no part of what makes two posts the same call. Joe is 30 minutes past the
  // clock, within the day allowed.
  std::vector<IlcEntry> entries = ilcEntries({namedJane(), seven, later, ahead}, clock, counts);
  ASSERT_EQ(users(entries), (std::vector<std::string>{"Joe", "Jane Doe"}));
  // The same call in both forms is one entry: the later post's.
  EXPECT_EQ(entries[1].format, IlcFormat::sevenLines);
  EXPECT_EQ(entries[1].minutes, *ilcMinutes("12/24/26", "12:01p"));
  EXPECT_EQ(counts.repeated, 1u);
  EXPECT_EQ(counts.ahead, 1u);
  EXPECT_EQ(counts.entries[0], 2u);
  // Indexed by form, seven lines at 0 and named fields at 1. The named post that gave way to its
  // repeat isn't counted.
  EXPECT_EQ(counts.entries[1], 0u);
  IlcCounts alone;
  entries = ilcEntries({namedJane()}, clock, alone);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].format, IlcFormat::namedFields);
  EXPECT_EQ(entries[0].fields.location, "Kiel, Germany");
  EXPECT_EQ(alone.unixTimes, 1u);
  EXPECT_EQ(alone.entries[1], 1u);
}

// Repeats are left out of the notice: four alone give an empty string, and 66 + 3 + 1 is 70
// although one more was repeated. A single reason goes without a number of its own, and a reason
// with a count of zero isn't named.
TEST(IlcCounts, TheNoticeNamesWhatWasSkippedAndWhy) {
  struct Case {
    std::size_t tooLarge, unreadable, ahead, repeated;
    const char* notice;
  } cases[] = {
      {0, 0, 0, 4, ""},
      {3, 0, 0, 0, "skipped 3 InterBBS messages: too large"},
      {1, 0, 0, 0, "skipped 1 InterBBS message: too large"},
      {0, 0, 2, 0, "skipped 2 InterBBS messages: dated ahead"},
      {66, 3, 1, 1, "skipped 70 InterBBS messages: 66 too large, 3 unreadable, 1 dated ahead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    IlcCounts counts;
    counts.tooLarge = c.tooLarge;
    counts.unreadable = c.unreadable;
    counts.ahead = c.ahead;
    counts.repeated = c.repeated;
    EXPECT_EQ(ilcSkipNotice(counts), c.notice);
  }
}

TEST(IlcBoards, EveryBoardSeenNewestFirstWithItsCallers) {
  auto at = [](const char* user, const char* bbs, const char* address, const char* system, const char* date) {
    // The date goes into minutes, at noon, and its text stays empty, so the boards must come from
    // minutes alone.
    return IlcEntry{{user, bbs, "", "", "", system, address}, *ilcMinutes(date, "12:00p"), IlcFormat::sevenLines};
  };
  std::vector<IlcEntry> newestFirst = {
      at("a", "Harbour Light", "21:1/100", "Linux", "12/24/26"),
      at("b", "Quiet Modem", "21:1/101", "Windows", "12/23/26"),
      at("c", "HARBOUR LIGHT", "21:1/100", "DOS", "12/22/26"),
      at("d", "Harbour Light", "21:9/9", "Linux", "12/21/26"),  // another board of that name
      at("e", "Far Board", "", "BSD", "12/20/26"),            // the named form: no address
      at("f", "Far Board", "21:5/8", "BSD", "12/19/26"),
  };
  // Name, case aside, and address make a board, so c adds to the first one while 21:9/9 stands
  // apart. An entry without an address joins the board of its name, which takes the address from
  // the other post. Spelling, system and time are the newest entry's, hence Linux and not DOS; the
  // last number counts entries.
  EXPECT_EQ(ilcBoards(newestFirst),
            (std::vector<IlcBoard>{{"Harbour Light", "21:1/100", "Linux", newestFirst[0].minutes, 2},
                                   {"Quiet Modem", "21:1/101", "Windows", newestFirst[1].minutes, 1},
                                   {"Harbour Light", "21:9/9", "Linux", newestFirst[3].minutes, 1},
                                   {"Far Board", "21:5/8", "BSD", newestFirst[4].minutes, 2}}));
  EXPECT_TRUE(ilcBoards({}).empty());
}

}  // namespace
}  // namespace briskole
