/*
 * Checks how the caller history is read, brought up to date, written and listed. The helpers build
 * record bytes, files of either layout and LASTON.DAT images, and the tests run them through
 * parseHistory, mergeCallers, historyBytes and listedCallers. Results are reduced to caller
 * numbers and moments, so that a case can state its outcome as two short lists. Histories are kept
 * oldest first, while LASTON.DAT and the listing are newest first, so the same callers appear in
 * opposite orders within one case. Many checks write the history and parse it again, since the cut
 * to the newest hundred happens when the bytes are made.
 */
#include "caller/history.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "support/record.h"

namespace briskole {
namespace {

// A record of `size` bytes (92 unless said) naming caller `number`.
// Its other texts are empty, so that a cut record padded with zeros is whole again.
std::string record(std::int32_t number, const std::string& name = "CALLER", std::size_t size = kCallerRecordSize) {
  std::string bytes =
      testing::recordBytes({.number = number, .name = name, .location = "", .speed = "", .time = "", .newUser = 0});
  // A size of 91 cuts the last byte off, which makes the part record that parseHistory has to
  // drop.
  bytes.resize(size, '\0');
  return bytes;
}

// The bytes of a file of the first layout: the records and nothing else.
std::string firstLayout(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  return bytes;
}

// The bytes of a file of the new layout, each record seen at `seen`.
std::string newLayout(const std::vector<std::pair<std::string, std::int64_t>>& entries, std::int64_t changed = 7) {
  // The entries are filled in directly rather than through mergeCallers, so a case can give them
  // moments and a change time that no merge would produce. A record must not be longer than
  // kCallerRecordSize, as the copy into the entry's array has no bound of its own. historyBytes
  // makes the result, so comparisons against it don't prove the layout; TheNewLayout does that
  // with literal bytes.
  History history;
  history.changed = changed;
  for (const auto& [r, seen] : entries) {
    HistoryEntry entry;
    std::copy(r.begin(), r.end(), entry.record.begin());
    entry.seen = seen;
    history.entries.push_back(entry);
  }
  return historyBytes(history);
}

// The caller number stands for the whole entry in the expected lists, so records that have to be
// told apart need different numbers. The order is that of the history, oldest first.
std::vector<std::int32_t> numbers(const History& history) {
  std::vector<std::int32_t> out;
  for (const HistoryEntry& e : history.entries) {
    out.push_back(decodeCallerRecord(std::string_view(e.record.data(), e.record.size())).callerNumber);
  }
  return out;
}

std::vector<std::int64_t> moments(const History& history) {
  std::vector<std::int64_t> out;
  for (const HistoryEntry& e : history.entries) out.push_back(e.seen);
  return out;
}

// Keeps the order listedCallers gives, newest first, so a case's expected listing runs opposite to
// its expected history.
std::vector<std::int32_t> numbers(const std::vector<ListedCaller>& callers) {
  std::vector<std::int32_t> out;
  for (const ListedCaller& c : callers) out.push_back(c.record.callerNumber);
  return out;
}

constexpr std::int64_t kUnknown = kUnknownMoment;

TEST(History, TheNewLayout) {
  // 1234 is 04D2h and 1000 is 03E8h, so their little-endian bytes start D2 04 and E8 03. Two
  // different bytes in each show a wrong byte order.
  std::string bytes = newLayout({{record(1), 1000}, {record(2), kUnknown}}, 1234);
  ASSERT_EQ(bytes.size(), kHistoryHeaderSize + 2 * kHistoryEntrySize);
  // A header naming the version, then the moment of the last change.
  EXPECT_EQ(bytes.substr(0, 24), std::string("BRISKOLE.HIS v2\x1A\xD2\x04\0\0\0\0\0\0", 24));
  // Each record as LASTON.DAT holds it, then its moment.
  EXPECT_EQ(bytes.substr(24, 92), record(1));
  // The first entry starts at 24 and its moment 92 bytes later, at 116. The second starts at 124,
  // which puts its moment at 216. The strings are given their length because they hold zero bytes.
  EXPECT_EQ(bytes.substr(116, 8), std::string("\xE8\x03\0\0\0\0\0\0", 8));
  // The unknown moment is the least 64-bit number, 8000000000000000h, so just its last byte in the
  // file is not zero.
  EXPECT_EQ(bytes.substr(216, 8), std::string("\0\0\0\0\0\0\0\x80", 8));
}

TEST(History, WholeEntriesOfTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::int32_t> numbers;
    std::vector<std::int64_t> seen;
    // The bytes left after the last whole entry. The damaged new layout is cut to 24 + 100 + 99
    // bytes: the header, one whole entry and 99 bytes of the second, all of which are dropped. A
    // header cut to 20 bytes still names the version but lacks part of its moment, so all 20 count
    // as dropped.
    std::size_t dropped;
    // Set for bytes that are there but do not start with the magic, even when they hold no whole
    // record. An empty file is of neither layout and leaves it false.
    bool firstLayout;
  } cases[] = {
      {"no file yet", "", {}, {}, 0, false},
      {"first layout", firstLayout({record(1), record(2)}), {1, 2}, {kUnknown, kUnknown}, 0, true},
      {"first layout, damaged", firstLayout({record(1), record(2)}) + "x", {1, 2}, {kUnknown, kUnknown}, 1, true},
      {"first layout, a part record", record(1) + record(2, "CALLER", 91), {1}, {kUnknown}, 91, true},
      {"first layout, no whole record", std::string(91, 'x'), {}, {}, 91, true},
      {"new layout", newLayout({{record(1), 10}, {record(2), kUnknown}}), {1, 2}, {10, kUnknown}, 0, false},
      {"new layout, no entries", newLayout({}), {}, {}, 0, false},
      {"new layout, damaged", newLayout({{record(1), 10}, {record(2), 20}}).substr(0, 24 + 100 + 99), {1}, {10}, 99,
       false},
      {"new layout, a header cut short", newLayout({}).substr(0, 20), {}, {}, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History history = parseHistory(c.bytes);
    EXPECT_EQ(numbers(history), c.numbers);
    EXPECT_EQ(moments(history), c.seen);
    EXPECT_EQ(history.droppedBytes, c.dropped);
    EXPECT_EQ(history.firstLayout, c.firstLayout);
  }
}

TEST(History, AHeaderOfAnotherVersionFails) {
  std::string bytes = newLayout({{record(1), 10}});
  // The magic is 14 bytes long, so index 14 is the version digit. The 1Ah after it stays, and
  // parseHistory ends the name there, which is why the message says "v3" and nothing more.
  bytes[14] = '3';
  try {
    parseHistory(bytes);
    FAIL() << "read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.cause(), "briskole.his: its header names the layout \"v3\", which this program does not know");
  }
}

TEST(History, AFileIsWrittenBackInTheNewLayoutWithItsWholeEntries) {
  struct Case {
    const char* name;
    std::string before;
  } cases[] = {
      {"first layout", firstLayout({record(1), record(2)}) + "half a rec"},
      {"new layout", newLayout({{record(1), kUnknown}, {record(2), kUnknown}}) + "half an entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History history = parseHistory(c.before);
    // The tail was dropped by the parse, so record 3 must land right behind record 2 with no stray
    // bytes between them. The history is not empty and does not hold record 3, so that caller is
    // seen at 500, and the header's change moment becomes 500 too.
    EXPECT_TRUE(mergeCallers(history, record(3), 500).changed);
    EXPECT_TRUE(historyBytes(history) ==
                newLayout({{record(1), kUnknown}, {record(2), kUnknown}, {record(3), 500}}, 500));
  }
}

TEST(History, OneRecordOfLaston) {
  struct Case {
    const char* name;
    std::string before;
    std::string laston;
    bool changed;
    std::vector<std::pair<std::string, std::int64_t>> after;
  } cases[] = {
      {"a new caller is added last", newLayout({{record(1), 10}}), record(2), true, {{record(1), 10}, {record(2), 99}}},
      {"the first caller starts the history, of unknown date", "", record(1), true, {{record(1), kUnknown}}},
      {"the same record again is one caller", newLayout({{record(1), 10}, {record(2), 20}}), record(2), false,
       {{record(1), 10}, {record(2), 20}}},
      {"an older entry's record again is that caller, not a new call", newLayout({{record(1), 10}, {record(2), 20}}),
       record(1), false, {{record(1), 10}, {record(2), 20}}},
      {"an empty LASTON.DAT adds nothing", newLayout({{record(1), 10}}), "", false, {{record(1), 10}}},
      {"a short LASTON.DAT is padded with zeros", newLayout({{record(1), 10}}), record(2).substr(0, 20), true,
       {{record(1), 10}, {record(2), 99}}},
      {"a short record 1 padded is the same caller", newLayout({{record(2), 10}}), record(2).substr(0, 20), false,
       {{record(2), 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History history = parseHistory(c.before);
    EXPECT_EQ(mergeCallers(history, c.laston, 99).changed, c.changed);
    // Comparing whole files covers the header as well: newLayout writes 7 as the change moment
    // unless told otherwise, so an unchanged history must still say 7 and a changed one 99.
    EXPECT_TRUE(historyBytes(history) == newLayout(c.after, c.changed ? 99 : 7));
  }
}

// LASTON.DAT holding callers `numbers`, newest first, named "CALLER".
std::string laston(std::initializer_list<std::int32_t> numbers) {
  std::string bytes;
  for (std::int32_t n : numbers) bytes += record(n);
  return bytes;
}

// Every caller that LASTON.DAT still holds reaches the history once, in
// the order of their calls, however many came between two runs.
TEST(History, EveryCallerSinceTheNewestEntryOnceInOrder) {
  const std::string sysop = "The Sysop";
  std::vector<std::pair<std::string, std::int64_t>> full;
  // Entry n is seen at moment n, which fills the history to exactly kHistoryLength.
  for (int n = 1; n <= 100; ++n) full.push_back({record(n), n});
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::int64_t>> before;
    std::vector<std::string> runs;  // LASTON.DAT at each run, the run at moment 99 + its place
    int collapse;
    // Empty marks the case at the bound, which is checked by its ends below instead of by a list
    // of a hundred numbers.
    std::vector<std::int32_t> numbers;
    std::vector<std::int64_t> seen;
    // A folded caller is still news. In the collapse case caller 5 replaces caller 4 in the
    // history, as both are the sysop seen at 99, yet both numbers are expected here.
    std::vector<std::int32_t> news;  // of the last run
    std::vector<std::int32_t> listed;
  } cases[] = {
      {"nothing new", {{record(1), 10}, {record(2), 20}}, {laston({2, 1})}, 0, {1, 2}, {10, 20}, {}, {2, 1}},
      {"two callers between runs", {{record(1), 10}, {record(2), 20}}, {laston({4, 3, 2, 1})}, 0, {1, 2, 3, 4},
       {10, 20, 99, 99}, {3, 4}, {4, 3, 2, 1}},
      {"three, the file keeping four", {{record(1), 10}, {record(2), 20}}, {laston({5, 4, 3, 2})}, 0,
       {1, 2, 3, 4, 5}, {10, 20, 99, 99, 99}, {3, 4, 5}, {5, 4, 3, 2, 1}},
      {"ten", {{record(1), 10}}, {laston({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1})}, 0,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {10, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99},
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"the same file rewritten with the same callers", {{record(1), 10}},
       {laston({3, 2, 1}), laston({3, 2, 1})}, 0, {1, 2, 3}, {10, 99, 99}, {}, {3, 2, 1}},
      {"a run every two callers", {{record(1), 10}}, {laston({3, 2, 1}), laston({5, 4, 3, 2}), laston({6, 5, 4})},
       0, {1, 2, 3, 4, 5, 6}, {10, 99, 99, 100, 100, 101}, {6}, {6, 5, 4, 3, 2, 1}},
      {"a new file with none of the history's callers", {{record(1), 10}}, {laston({9, 8, 7})}, 0, {1, 7, 8, 9},
       {10, kUnknown, kUnknown, 99}, {9}, {9, 8, 7, 1}},
      {"the newest entry gone from the file: the callers since the newest there",
       {{record(1), 10}, {record(2), 20}, {record(3), 30}}, {laston({4, 2, 1})}, 0, {1, 2, 3, 4}, {10, 20, 30, 99},
       {4}, {4, 3, 2, 1}},
      {"a file that lost its newest callers adds nothing", {{record(1), 10}, {record(2), 20}}, {laston({1})}, 0,
       {1, 2}, {10, 20}, {}, {2, 1}},
      {"record 1 repeated is one caller", {{record(1), 10}}, {laston({2, 2, 1})}, 0, {1, 2}, {10, 99}, {2}, {2, 1}},
      {"hidden callers among them: in the history, not listed", {{record(1), 10}},
       {record(4) + record(3, sysop) + record(2) + record(1)}, 0, {1, 2, 3, 4}, {10, 99, 99, 99}, {2, 3, 4},
       {4, 2, 1}},
      {"collapsed callers among them", {{record(1), 10}},
       {record(5, sysop) + record(4, sysop) + record(3) + record(2, sysop) + record(1)}, 10, {1, 2, 3, 5},
       {10, 99, 99, 99}, {2, 3, 4, 5}, {3, 1}},
      {"a history at its bound", full, {laston({103, 102, 101, 100})}, 0, {}, {}, {101, 102, 103}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History history = parseHistory(newLayout(c.before));
    HistoryMerge merge;
    for (std::size_t run = 0; run < c.runs.size(); ++run) {
      // Each run overwrites `merge`, so the news checked below is that of the last run alone; a
      // second run on the same file must therefore report none.
      merge = mergeCallers(history, c.runs[run], 99 + static_cast<std::int64_t>(run), c.collapse);
    }
    std::vector<std::int32_t> news;
    for (const HistoryEntry& e : merge.news) {
      news.push_back(decodeCallerRecord({e.record.data(), e.record.size()}).callerNumber);
    }
    EXPECT_EQ(news, c.news);
    // In memory the case at the bound has 103 entries; writing drops the oldest three, so the
    // checks need the history as it is read back.
    History written = parseHistory(historyBytes(history));
    if (c.numbers.empty()) {
      // The newest hundred: the three new callers pushed out the three oldest.
      std::vector<std::int32_t> kept = numbers(written);
      ASSERT_EQ(kept.size(), 100u);
      EXPECT_EQ(kept.front(), 4);
      EXPECT_EQ(kept.back(), 103);
      EXPECT_EQ(moments(written).back(), 99);
      continue;
    }
    EXPECT_EQ(numbers(written), c.numbers);
    EXPECT_EQ(moments(written), c.seen);
    // The limit of 15 is above the longest case, 11 callers, so a caller missing from the listing
    // was hidden and not cut off by the count.
    EXPECT_EQ(numbers(listedCallers(written, {sysop}, 15)), c.listed);
  }
}

// The board's own calls, one after another, fold into one entry.
TEST(History, RepeatCallsWithinTheWindowAreOneEntry) {
  const std::string sysop1 = record(1, "The Sysop"), sysop2 = record(2, "THE SYSOP"), sysop3 = record(3, "the sysop");
  struct Case {
    const char* name;
    int collapse;
    // LASTON.DAT at each run, holding that one call, and the moment of the run.
    std::vector<std::pair<std::string, std::int64_t>> calls;
    std::vector<std::int32_t> numbers;
    std::vector<std::int64_t> seen;
  } cases[] = {
      {"three calls inside the window, a-z case ignored", 10, {{sysop1, 0}, {sysop2, 300}, {sysop3, 900}}, {3}, {900}},
      {"three calls, each outside the last's window", 10, {{sysop1, 0}, {sysop2, 601}, {sysop3, 1202}}, {1, 2, 3},
       {0, 601, 1202}},
      {"the window's last second is inside", 10, {{sysop1, 0}, {sysop2, 600}}, {2}, {600}},
      {"off by default", 0, {{sysop1, 0}, {sysop2, 1}, {sysop3, 2}}, {1, 2, 3}, {0, 1, 2}},
      {"another caller between", 10, {{sysop1, 0}, {record(9, "JOHN"), 60}, {sysop3, 120}}, {1, 9, 3},
       {0, 60, 120}},
      {"only a-z fold their case", 10, {{record(1, "J\x99RG"), 0}, {record(2, "J\x94RG"), 60}}, {1, 2}, {0, 60}},
      {"a longer name is another caller", 10, {{sysop1, 0}, {record(2, "The Sysop2"), 60}}, {1, 2}, {0, 60}},
      {"a clock set back does not fold", 10, {{sysop1, 600}, {sysop2, 300}}, {1, 2}, {600, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // After a caller of long ago, so that each call is seen at its moment.
    History history = parseHistory(newLayout({{record(0, "MARY"), -10000}}));
    // The window runs from the newest call, not from the first, because a folded entry takes the
    // new call's moment. With 10 minutes, 300 folds into 0 and 900 into 300, exactly 600 seconds
    // later, though 900 is far outside the first call's window. At 601 seconds nothing folds. A
    // fold also counts as a change.
    for (const auto& [laston, now] : c.calls) EXPECT_TRUE(mergeCallers(history, laston, now, c.collapse).changed);
    history.entries.erase(history.entries.begin());
    EXPECT_EQ(numbers(history), c.numbers);
    EXPECT_EQ(moments(history), c.seen);
  }

  // A newest entry of unknown date, as the seeded ones are, is never folded.
  History seeded = parseHistory(firstLayout({sysop1}));
  // Both names match and the window is 10 minutes, so the unknown moment alone keeps these two
  // apart. takeIn tests for it before it subtracts, as taking the least 64-bit number from 60
  // would overflow.
  EXPECT_TRUE(mergeCallers(seeded, sysop2, 60, 10).changed);
  EXPECT_EQ(numbers(seeded), (std::vector<std::int32_t>{1, 2}));
}

TEST(History, StartedFromEveryWholeRecordOfLaston) {
  // LASTON.DAT is newest first.
  struct Case {
    const char* name;
    std::string laston;
    std::vector<std::int32_t> numbers;
  } cases[] = {
      {"oldest first", record(3) + record(2) + record(1), {1, 2, 3}},
      {"a part record at the end is not read", record(2) + record(1) + "part", {1, 2}},
      {"equal neighbours are one caller", record(2) + record(2) + record(1) + record(2), {2, 1, 2}},
      {"one record", record(1), {1}},
      {"less than a record is record 1, padded", record(1).substr(0, 91), {1}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History history;
    // The records are taken from the last to the first. For the equal neighbours, 2, 2, 1, 2 in
    // the file is taken in as 2, 1, 2, and the final 2 equals the newest entry, so it is not added
    // again but is still the one caller in `news`.
    HistoryMerge merge = mergeCallers(history, c.laston, 5);
    EXPECT_EQ(merge.changed, !c.numbers.empty());
    EXPECT_EQ(numbers(history), c.numbers);
    EXPECT_EQ(moments(history), std::vector<std::int64_t>(c.numbers.size(), kUnknown));
    // Only record 1 is new to the board: the others may have called long ago.
    EXPECT_EQ(merge.news.size(), c.numbers.empty() ? 0u : 1u);
  }

  // At most the newest 100.
  std::string laston;
  for (int n = 150; n >= 1; --n) laston += record(n);
  History history;
  EXPECT_TRUE(mergeCallers(history, laston, 5).changed);
  // Looks at the entries in memory, not at a written file: mergeCallers itself reads no more than
  // the first hundred records, 150 down to 51.
  ASSERT_EQ(history.entries.size(), 100u);
  EXPECT_EQ(numbers(history).front(), 51);
  EXPECT_EQ(numbers(history).back(), 150);
  EXPECT_EQ(history.changed, 5);
}

TEST(History, TheHundredAndFirstCallerPushesOutTheFirst) {
  History history;
  for (int n = 1; n <= 100; ++n) mergeCallers(history, record(n), n);
  EXPECT_EQ(numbers(parseHistory(historyBytes(history))).size(), 100u);
  EXPECT_TRUE(mergeCallers(history, record(101), 101).changed);
  std::vector<std::int32_t> kept = numbers(parseHistory(historyBytes(history)));
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_EQ(kept.front(), 2);
  EXPECT_EQ(kept.back(), 101);

  // A longer file, joined by hand, is cut to the newest 100 at the next run.
  std::string joined;
  for (int n = 1; n <= 105; ++n) joined += record(n);
  History longer = parseHistory(joined);
  // Record 105 is the newest entry already, so nothing is added; the merge reports a change just
  // because 105 entries are more than the file keeps. Without that the file would stay too long
  // until another caller came. Writing drops the first five, which leaves 6 as the oldest.
  EXPECT_TRUE(mergeCallers(longer, record(105), 200).changed);
  kept = numbers(parseHistory(historyBytes(longer)));
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_EQ(kept.front(), 6);
}

TEST(History, ListedCallers) {
  // "The sysop " ends in a blank, so hiding "the SYSOP" takes out callers 2 and 4 but leaves 6.
  // With a count of 3 the listing then passes over 4 and goes on to 3, giving 6, 5, 3.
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
    EXPECT_EQ(numbers(listedCallers(history, c.hide, c.count)), c.numbers) << c.name;
  }
  // Hiding and the count shape the listing alone; the history keeps all its entries.
  EXPECT_EQ(history.entries.size(), 6u);
}

}  // namespace
}  // namespace briskole
