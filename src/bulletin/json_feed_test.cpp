/*
 * Compares whole feeds as text, so the key order, the spaces and the line feeds are held fixed
 * along with the values. The callers come from a helper that fills a raw record, and the boards
 * are written out in place. A last test takes appendJsonString alone through the escapes and the
 * glyphs.
 */
#include "bulletin/json_feed.h"

#include <gtest/gtest.h>

#include <cstring>

namespace briskole {
namespace {

// Builds the record's Pascal strings by hand: the length goes in byte 0 and the characters from
// byte 1 on. The name and location given must fit their arrays, length byte included.
ListedCaller caller(std::int32_t number, std::string_view name, std::string_view location, std::int64_t seen) {
  ListedCaller c{};
  c.record.callerNumber = number;
  c.record.callerName[0] = static_cast<unsigned char>(name.size());
  std::memcpy(c.record.callerName.data() + 1, name.data(), name.size());
  c.record.location[0] = static_cast<unsigned char>(location.size());
  std::memcpy(c.record.location.data() + 1, location.data(), location.size());
  c.record.speedText = {5, '1', '4', '4', '0', '0'};
  c.record.logonTime = {6, '9', ':', '3', '4', 'p', 'm', 0, 0};
  // The flag follows the number's parity so that one table shows both outcomes: 4711 gives 1,
  // written as true, and -2 gives 0, written as false.
  c.record.newUserFlag = number % 2;
  c.seen = seen;
  return c;
}

TEST(JsonFeed, TheDocument) {
  std::string want =
      "{\"bbs\": \"My BBS\", \"updated\": \"2026-12-24T11:42:27Z\", \"callers\": [\n"
      "  {\"number\": 4711, \"name\": \"MARY\", \"location\": \"Ottawa, ON\", \"speed\": \"14400\", "
      "\"logon\": \"9:34pm\", \"new\": true, \"seen\": \"2026-12-24T11:42:27Z\"},\n"
      "  {\"number\": -2, \"name\": \"\", \"location\": \"\", \"speed\": \"14400\", "
      "\"logon\": \"9:34pm\", \"new\": false, \"seen\": null}\n"
      "]}\n";
  // The second caller covers the edge cases together: a negative number, empty texts and an
  // unknown moment.
  EXPECT_EQ(jsonFeed("My BBS", 1798112547, {caller(4711, "MARY", "Ottawa, ON", 1798112547), caller(-2, "", "", kUnknownMoment)}),
            want);
  EXPECT_EQ(jsonFeed("My BBS", kUnknownMoment, {}), "{\"bbs\": \"My BBS\", \"updated\": null, \"callers\": []}\n");
}

// Another board's texts are data here: kept as they came, in JSON's escapes.
TEST(JsonFeed, TheBoardsOfABoardDirectory) {
  // The second board was last seen 1461 minutes before the first, that is 24 hours and 21 minutes,
  // which leads from 21:41 back to 21:20 on the day before. The @ codes and the empty address must
  // come through unchanged.
  const std::vector<IlcBoard> boards = {
      {"Quiet \"Modem\" @HANGUP@", "21:1/101", "Linux\x1b", 29'969'141, 7},  // 12/24/26 09:41p
      {"Far Board", "", "BSD", 29'967'680, 1},
  };
  EXPECT_EQ(jsonFeed("My BBS", kUnknownMoment, {}, &boards),
            "{\"bbs\": \"My BBS\", \"updated\": null, \"callers\": [], \"boards\": [\n"
            "  {\"name\": \"Quiet \\\"Modem\\\" @HANGUP@\", \"address\": \"21:1/101\", \"system\": \"Linux\\u001b\", "
            "\"seen\": \"2026-12-24T21:41:00\", \"callers\": 7},\n"
            "  {\"name\": \"Far Board\", \"address\": \"\", \"system\": \"BSD\", \"seen\": \"2026-12-23T21:20:00\", "
            "\"callers\": 1}\n"
            "]}\n");
  // An empty directory differs from none: the key appears, with its brackets closed on the same
  // line.
  const std::vector<IlcBoard> none;
  EXPECT_EQ(jsonFeed("My BBS", kUnknownMoment, {}, &none),
            "{\"bbs\": \"My BBS\", \"updated\": null, \"callers\": [], \"boards\": []}\n");
}

TEST(JsonFeed, Strings) {
  struct Case {
    // A std::string, because the case of control bytes starts with a zero byte and needs its
    // length of 5 given. The upper bytes come out as UTF-8: 99h as C3 96 and FFh as C2 A0, the
    // no-break space.
    std::string text;
    const char* want;
  } cases[] = {
      {"", "\"\""},
      {"a \"quoted\" \\ name", "\"a \\\"quoted\\\" \\\\ name\""},
      {std::string("\0\x01\x1b\x1f\x7f", 5), "\"\\u0000\\u0001\\u001b\\u001f\\u007f\""},
      {"J\x99RG \xE1\xFF|!%CL", "\"J\xC3\x96RG \xC3\x9F\xC2\xA0|!%CL\""},
      {"\xB0\xDB", "\"\xE2\x96\x91\xE2\x96\x88\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    std::string out;
    appendJsonString(out, c.text);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace
}  // namespace briskole
