/*
 * Tests the caller history as one string of 92-byte records: it is parsed, a record is added from
 * the bytes of LASTON.DAT, and the result is written back or listed. The tables build their input
 * with record() and compare either the bytes or the caller numbers that numbers() decodes, so an
 * expected list reads as a few integers. Histories are not shared between tests.
 */
#include "caller/history.h"

#include <gtest/gtest.h>

#include "support/record.h"

namespace briskole {
namespace {

// A record of `size` bytes (92 unless said) naming caller `number`.
// Its other texts are empty, so that a cut record padded with zeros is whole again.
std::string record(std::int32_t number, const std::string& name = "CALLER", std::size_t size = kCallerRecordSize) {
  std::string bytes =
      testing::recordBytes({.number = number, .name = name, .location = "", .speed = "", .time = "", .newUser = 0});
  // This cuts as well as pads: a size of 91 leaves a record one byte short.
  bytes.resize(size, '\0');
  return bytes;
}

std::vector<std::int32_t> numbers(const History& history) {
  std::vector<std::int32_t> out;
  for (const std::string& r : history.records) out.push_back(decodeCallerRecord(r).callerNumber);
  return out;
}

std::vector<std::int32_t> numbers(const std::vector<CallerRecord>& records) {
  std::vector<std::int32_t> out;
  for (const CallerRecord& r : records) out.push_back(r.callerNumber);
  return out;
}

TEST(History, WholeRecordsOfTheFile) {
  struct Case {
    std::string bytes;
    std::vector<std::int32_t> numbers;
    // Bytes left after the last whole record: 92 + 91 = 183 bytes hold one record and leave 91.
    std::size_t dropped;
  } cases[] = {
      {"", {}, 0},
      {record(1), {1}, 0},
      {record(1) + record(2), {1, 2}, 0},
      {record(1) + record(2) + "x", {1, 2}, 1},
      {record(1) + record(2, "CALLER", 91), {1}, 91},
      {std::string(91, 'x'), {}, 91},
  };
  for (const Case& c : cases) {
    History history = parseHistory(c.bytes);
    EXPECT_EQ(numbers(history), c.numbers) << c.bytes.size();
    EXPECT_EQ(history.droppedBytes, c.dropped) << c.bytes.size();
  }
}

TEST(History, ADamagedFileIsWrittenBackWithItsWholeRecords) {
  // The last 10 bytes must not reach the output, or record 3 would start 10 bytes past a multiple
  // of 92.
  History history = parseHistory(record(1) + record(2) + "half a rec");
  EXPECT_EQ(historyBytes(history), record(1) + record(2));
  EXPECT_TRUE(addCaller(history, record(3)));
  EXPECT_EQ(historyBytes(history), record(1) + record(2) + record(3));
}

TEST(History, AddCaller) {
  // A record is a repeat when it equals the last one held: after callers 1 and 2, caller 2 changes
  // nothing, but caller 1 is added again.
  struct Case {
    const char* name;
    std::string before;
    std::string laston;
    bool changed;
    std::string after;
  } cases[] = {
      {"a new caller is added last", record(1), record(2), true, record(1) + record(2)},
      {"the first caller", "", record(1), true, record(1)},
      {"the same record again is one caller", record(1) + record(2), record(2), false, record(1) + record(2)},
      {"an older caller again is a new call", record(1) + record(2), record(1), true,
       record(1) + record(2) + record(1)},
      {"an empty LASTON.DAT adds nothing", record(1), "", false, record(1)},
      {"a short LASTON.DAT is padded with zeros", record(1), record(2).substr(0, 20), true, record(1) + record(2)},
      {"only the first record of LASTON.DAT", "", record(1) + record(2), true, record(1)},
  };
  for (const Case& c : cases) {
    History history = parseHistory(c.before);
    EXPECT_EQ(addCaller(history, c.laston), c.changed) << c.name;
    // Compared inside EXPECT_TRUE, a mismatch names the row without printing the raw record bytes.
    EXPECT_TRUE(historyBytes(history) == c.after) << c.name;
  }
}

TEST(History, TheHundredAndFirstCallerPushesOutTheFirst) {
  History history;
  for (int n = 1; n <= 100; ++n) addCaller(history, record(n));
  ASSERT_EQ(history.records.size(), 100u);
  EXPECT_TRUE(addCaller(history, record(101)));
  ASSERT_EQ(history.records.size(), 100u);
  EXPECT_EQ(numbers(history).front(), 2);
  EXPECT_EQ(numbers(history).back(), 101);

  // A longer file, joined by hand, is cut to the newest 100 at the next run.
  std::string joined;
  for (int n = 1; n <= 105; ++n) joined += record(n);
  History longer = parseHistory(joined);
  // Caller 105 is already the last, so nothing is added and the true result comes from the cut
  // alone: 105 - 100 = 5 records go, and 6 is then the first.
  EXPECT_TRUE(addCaller(longer, record(105)));
  ASSERT_EQ(longer.records.size(), 100u);
  EXPECT_EQ(numbers(longer).front(), 6);
}

TEST(History, ListedCallers) {
  // Record 6 ends in a blank, so hiding The Sysop takes out 2 and 4 but leaves 6.
  History history = parseHistory(record(1, "MARY") + record(2, "The Sysop") + record(3, "J\x99RG") +
                                 record(4, "THE SYSOP") + record(5, "JOHN") + record(6, "The sysop "));
  struct Case {
    const char* name;
    int count;
    std::vector<std::string> hide;
    std::vector<std::int32_t> numbers;
  } cases[] = {
      {"newest first", 10, {}, {6, 5, 4, 3, 2, 1}},
      {"at most count", 2, {}, {6, 5}},
      {"hidden without regard to a-z case, the whole name", 10, {"the SYSOP"}, {6, 5, 3, 1}},
      {"count counts the listed ones", 3, {"The Sysop"}, {6, 5, 3}},
      {"bytes 80h-FFh keep their case", 10, {"J\x94RG"}, {6, 5, 4, 3, 2, 1}},
      {"several names", 10, {"j\x99RG", "mary"}, {6, 5, 4, 2}},
  };
  for (const Case& c : cases) {
    OwnSettings settings{"list", c.count, c.hide};
    EXPECT_EQ(numbers(listedCallers(history, settings)), c.numbers) << c.name;
  }
  // Listing must leave the history as it was, hidden callers included.
  EXPECT_EQ(history.records.size(), 6u);
}

}  // namespace
}  // namespace briskole
