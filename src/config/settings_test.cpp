/*
 * Tests how the four settings are read from bytes, how they are written, and how the file is
 * found, replaced and limited in size. The reading tests work in memory through parse; the writing
 * tests compare the bytes of settingsFileBytes and then read them back, so quoting and parsing are
 * held to each other. The file tests run writeSettings, openSettingsFile and readSettings in a
 * temporary directory made current for the test.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/failure.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::InDirectory;
using testing::TempDir;

// Turns a Failure into nullopt, so that a table can expect one like a value; the cause is lost,
// and any other exception still ends the test.
std::optional<Settings> parse(const std::string& bytes) {
  ItemReader reader{std::string_view(bytes)};
  try {
    return readSettingsFrom(reader);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// `items` holds the four values in file order: board name, last-callers path, bulletin base, pause
// answer. nullopt means that the read must fail.
struct SettingsCase {
  const char* name;
  std::string file;
  std::optional<std::vector<std::string>> items;
};

// A zero byte outside quotes is dropped, but within quotes it is part of the value: the board name
// may hold one, while either path with one fails the read. Those files are built with an explicit
// length, as a plain literal would end at its first zero byte.
TEST(ReadSettings, Table) {
  using Items = std::vector<std::string>;
  // Items are counted, not lines: "Bob's Board, Inc." without quotes is two items, so L and B
  // become the third and fourth and P is never used. A CR before any 1Ah byte makes CR LF the line
  // end, and a lone LF is then dropped: "a\nb\r\n" is the one item "ab". Without a CR each LF
  // outside quotes ends a line.
  SettingsCase cases[] = {
      {"four lines", "My BBS\r\n/bbs/LASTON.DAT\r\n/bbs/last\r\ny\r\n",
       Items{"My BBS", "/bbs/LASTON.DAT", "/bbs/last", "y"}},
      {"three lines fail", "My BBS\r\n/bbs/LASTON.DAT\r\n/bbs/last\r\n", std::nullopt},
      {"empty file fails", "", std::nullopt},
      {"comma splits the board name", "Bob's Board, Inc.\r\nL\r\nB\r\nP\r\n",
       Items{"Bob's Board", "Inc.", "L", "B"}},
      {"blanks around the pause answer", "a\r\nb\r\nc\r\n y \r\n", Items{"a", "b", "c", "y"}},
      {"empty first line", "\r\nb\r\nc\r\nd\r\n", Items{"", "b", "c", "d"}},
      {"missing last line end", "a\r\nb\r\nc\r\nyes", Items{"a", "b", "c", "yes"}},
      {"a file without CR has LF line ends", "a\nb, c\n\"d,e\"\ny \n", Items{"a", "b", "c", "d,e"}},
      {"LF line ends keep empty lines", "a\n\nc\nd", Items{"a", "", "c", "d"}},
      {"LF line ends and a quoted LF", "\"a\nb\"\nc\nd\ne\n", Items{"a\nb", "c", "d", "e"}},
      {"a CR after the 1Ah byte does not count", "a\nb\nc\nd\n\x1a\r\n", Items{"a", "b", "c", "d"}},
      {"byte-order mark skipped", "\xEF\xBB\xBFMy BBS\r\nb\r\nc\r\nd\r\n", Items{"My BBS", "b", "c", "d"}},
      {"byte-order mark and LF line ends", "\xEF\xBB\xBFMy BBS\nb\nc\nd\n", Items{"My BBS", "b", "c", "d"}},
      {"zero byte in the last-callers path", std::string("a\r\n\"x\0y\"\r\nc\r\nd\r\n", 15), std::nullopt},
      {"zero byte in the bulletin name", std::string("a\r\nb\r\n\"LASTON.DAT\0\"\r\nd\r\n", 22), std::nullopt},
      {"zero byte in the board name", std::string("\"a\0\"\r\nb\r\nc\r\nd\r\n", 15),
       Items{std::string("a\0", 2), "b", "c", "d"}},
      {"LF-only item then CR LF lines", "a\nb\r\nc\r\nd\r\ne\r\n", Items{"ab", "c", "d", "e"}},
      {"CR after LF is dropped", "a\n\rb\r\nc\r\nd\r\ne\r\n", Items{"ab", "c", "d", "e"}},
      {"1Ah ends the file", "a\r\nb\r\n\x1a" "c\r\nd\r\n", std::nullopt},
      {"1Ah after the fourth item", "a\r\nb\r\nc\r\nd\x1a junk", Items{"a", "b", "c", "d"}},
      {"zero bytes dropped", std::string("a\0b\r\nc\r\nd\r\ne\r\n", 13), Items{"ab", "c", "d", "e"}},
      {"quoted value keeps commas", "\"Bob's Board, Inc.\"\r\nb\r\nc\r\nd\r\n",
       Items{"Bob's Board, Inc.", "b", "c", "d"}},
      {"quoted value keeps trailing blanks", "\"My BBS  \"\r\nb\r\nc\r\nd\r\n",
       Items{"My BBS  ", "b", "c", "d"}},
      {"quoted value keeps CR LF", "\"a\r\nb\"\r\nc\r\nd\r\ne\r\n", Items{"a\r\nb", "c", "d", "e"}},
      {"text after a closing quote is the next item", "\"a\"b\r\nc\r\nd\r\n", Items{"a", "b", "c", "d"}},
      {"quote followed by comma", "\"a\" , b\r\nc\r\nd\r\n", Items{"a", "b", "c", "d"}},
      {"unclosed quote runs to the end", "\"abc", std::nullopt},
      {"leading tabs removed", "\t\tMy BBS\r\nb\r\nc\r\nd\r\n", Items{"My BBS", "b", "c", "d"}},
      {"trailing tabs and blanks dropped", "My BBS\t \t\r\nb\t\r\nc\r\ny\t\r\n", Items{"My BBS", "b", "c", "y"}},
      {"quoted value loses leading line feeds and blanks", "\"\n \tMy BBS\"\r\nb\r\nc\r\nd\r\n",
       Items{"My BBS", "b", "c", "d"}},
      {"quoted value keeps its trailing tab", "\"My BBS\t\"\r\nb\r\nc\r\nd\r\n", Items{"My BBS\t", "b", "c", "d"}},
      {"blanks only before the end fail", "a\r\nb\r\nc\r\n   ", std::nullopt},
      {"fifth line ignored", "a\r\nb\r\nc\r\nd\r\ne\r\n", Items{"a", "b", "c", "d"}},
      {"long board name kept", std::string(40, 'N') + "\r\nb\r\nc\r\nd\r\n",
       Items{std::string(40, 'N'), "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = parse(c.file);
    EXPECT_EQ(settings.has_value(), c.items.has_value());
    // The check above does not stop the test, so a case where either side has no value must be
    // left before both are read.
    if (!settings || !c.items) continue;
    Items got{settings->bbsName, settings->lastonPath, settings->bulletinBase, settings->pauseAnswer};
    EXPECT_EQ(got, *c.items);
  }
}

TEST(WriteSettings, FourLinesWithCrLf) {
  Settings s{"My BBS", "/bbs/LASTON.DAT", "/bbs/text/last", "y"};
  EXPECT_EQ(settingsFileBytes(s), "My BBS\r\n/bbs/LASTON.DAT\r\n/bbs/text/last\r\ny\r\n");
}

// A comma or a trailing blank or tab makes the writer quote a value. Leading blanks are left out
// instead, since quotes would not keep them: the reader drops them inside quotes too.
TEST(WriteSettings, ValuesThatWouldNotReadBackAreQuoted) {
  struct Case {
    std::string value;
    std::string written;
  } cases[] = {
      {"Bob's Board, Inc.", "\"Bob's Board, Inc.\""},
      {"trailing ", "\"trailing \""},
      {"tab\t", "\"tab\t\""},
      {"plain", "plain"},
      {"", ""},
      {"  leading", "leading"},  // the reader would drop them
      {"   ", ""},
  };
  for (const auto& c : cases) {
    // Only the board name varies; the other three need no quotes, so their lines are the same in
    // every case.
    Settings s{c.value, "l", "b", "p"};
    EXPECT_EQ(settingsFileBytes(s), c.written + "\r\nl\r\nb\r\np\r\n");
    auto back = parse(settingsFileBytes(s));
    ASSERT_TRUE(back);
    // The value from its first non-blank on: "  leading" is cut at 2. For an empty or all-blank
    // value the search gives npos, which min brings down to the size, as substr throws on a start
    // beyond the end.
    EXPECT_EQ(back->bbsName, c.value.substr(std::min(c.value.find_first_not_of(' '), c.value.size())));
  }
}

// Any four answers the form takes (printable code-page-437 bytes but the
// double quote; the board name cut to 24 bytes) read back as written.
TEST(WriteSettings, WhatTheFormTakesReadsBackAsWritten) {
  std::string accepted;
  for (int b = 0x20; b <= 0xFF; ++b) {
    // The double quote is left out because writeSettings refuses a value that holds one. The bytes
    // from 80h up stay in, so many of the files are written as UTF-8.
    if (b != '"' && b != 0x7F) accepted += static_cast<char>(b);
  }
  // Bytes that split or trim a value, or that begin a byte-order mark. One draw in three comes
  // from here, so that they often meet at the ends of a value.
  const std::string tricky = " ,,  #=\xFF\xEF\xBB\xBF";
  // A fixed start gives the same answers in every run, so a failure can be repeated.
  std::uint32_t state = 2026;
  auto next = [&](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after few steps, so the lowest eight are dropped.
    // The result is 0 to below - 1, and `below` must not be 0.
    return (state >> 8) % below;
  };
  auto answer = [&](std::size_t limit) {
    std::string text;
    // The length is drawn once, before the loop, and may be 0 or `limit` itself.
    for (std::size_t n = next(static_cast<std::uint32_t>(limit) + 1); text.size() < n;) {
      text += next(3) == 0 ? tricky[next(static_cast<std::uint32_t>(tricky.size()))]
                           : accepted[next(static_cast<std::uint32_t>(accepted.size()))];
    }
    return text;
  };
  for (int i = 0; i < 20000; ++i) {
    // A braced list is evaluated from left to right, so the four answers take their draws in a
    // fixed order.
    Settings answers{answer(24), answer(255), answer(255), answer(3)};
    std::string bytes = settingsFileBytes(answers);
    auto back = parse(bytes);
    ASSERT_TRUE(back) << bytes;
    ItemReader again{std::string_view(settingsFileBytes(*back))};
    ASSERT_EQ(readSettingsFrom(again), *back) << bytes;
    Settings written = answers;
    for (std::string* v : {&written.bbsName, &written.lastonPath, &written.bulletinBase, &written.pauseAnswer}) {
      // The writer leaves leading blanks out, so the expected values lose them too; an answer of
      // blanks only becomes empty.
      v->erase(0, std::min(v->find_first_not_of(' '), v->size()));
    }
    ASSERT_EQ(*back, written) << bytes;
  }
}

TEST(WriteSettings, AValueThatWouldNotReadBackIsNotWritten) {
  TempDir dir;
  InDirectory in(dir.path());
  // This content is no valid settings file; it only shows whether the file was touched.
  dir.write("briskole.cfg", "old\r\n");
  try {
    writeSettings(Settings{"\"The Edge\" BBS", "/x/LASTON.DAT", "/x/last", "y"});
    ADD_FAILURE() << "written";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.cause(), "briskole.cfg: a value would not read back as written (it holds a double quote)");
  }
  EXPECT_EQ(dir.read("briskole.cfg"), "old\r\n");
  // Nothing else is left in the directory after the refused write.
  EXPECT_EQ(dir.listing(), "briskole.cfg");
  // Blanks at the ends are no reason to refuse: leading ones are dropped, and the trailing one of
  // "/x/last " is kept by quotes.
  writeSettings(Settings{"  My BBS", " /x/LASTON.DAT", "/x/last ", " y"});
  EXPECT_EQ(dir.read("briskole.cfg"), "My BBS\r\n/x/LASTON.DAT\r\n\"/x/last \"\r\ny\r\n");
}

TEST(SettingsFile, WrittenAndReadInTheCurrentDirectory) {
  TempDir dir;
  InDirectory in(dir.path());
  // The comma makes the writer quote the name, so the quoting is tested through a real file as
  // well.
  Settings s{"My BBS, Inc", "/x/LASTON.DAT", "/x/last", "Y"};
  writeSettings(s);
  EXPECT_EQ(dir.listing(), "briskole.cfg");
  FileHandle file = openSettingsFile();
  Settings back = readSettings(file);
  EXPECT_EQ(back, s);
  EXPECT_TRUE(file.isOpen());  // it holds the lock until the run is done
}

TEST(SettingsFile, FoundAndReplacedUnderAnotherCase) {
  TempDir dir;
  InDirectory in(dir.path());
  dir.write("BRISKOLE.CFG", "a\r\nb\r\nc\r\nd\r\n");
  {
    // Closed before the replace: Windows refuses to replace an open file.
    FileHandle file = openSettingsFile();
    EXPECT_EQ(readSettings(file).bbsName, "a");
  }
  writeSettings(Settings{"new", "b", "c", "d"});
  // The file keeps the name it had, and no second one in lower case appears beside it.
  EXPECT_EQ(dir.listing(), "BRISKOLE.CFG");
  EXPECT_EQ(dir.read("BRISKOLE.CFG"), "new\r\nb\r\nc\r\nd\r\n");
}

TEST(SettingsFile, OnlyTheFirst64KiBAreRead) {
  TempDir dir;
  InDirectory in(dir.path());
  const std::string three = "My BBS\r\nLASTON.DAT\r\nout\r\n";
  // `three` has 25 bytes, so a fourth value of 65511 bytes ends exactly at the limit of 65536. One
  // byte more and its end is not seen, which must fail rather than give a shortened value.
  const std::size_t limit = 64 * 1024;
  struct Case {
    const char* name;
    std::string file;
    std::optional<std::string> pause;  // nullopt: corrupt
  } cases[] = {
      {"settings, then a megabyte more", three + "y\r\n" + std::string(1 << 20, 'x'), "y"},
      {"the fourth ends at the limit and the file", three + std::string(limit - three.size(), 'y'),
       std::string(limit - three.size(), 'y')},
      {"the fourth goes on past the limit", three + std::string(limit - three.size() + 1, 'y'), std::nullopt},
      {"the fourth starts past the limit", std::string(limit, ' ') + three + "y\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    dir.write("briskole.cfg", c.file);
    FileHandle file = openSettingsFile();
    // Receives what follows the fourth item, up to the limit.
    ItemReader::Rest rest;
    try {
      Settings settings = readSettings(file, &rest);
      EXPECT_TRUE(c.pause) << c.name << ": read, where it should fail";
      if (!c.pause) continue;
      EXPECT_EQ(settings.pauseAnswer, *c.pause) << c.name;
      // The bytes the four items take: "y" and its CR LF make 25 + 3 = 28, while the long value
      // runs to the limit without a line end.
      std::size_t used = three.size() + (*c.pause == "y" ? 3 : c.pause->size());
      // For the first case these are the 65508 bytes up to the limit, not the whole megabyte. For
      // the second `used` equals the file's size, where substr still gives an empty string.
      EXPECT_EQ(rest.bytes, c.file.substr(used, limit - used)) << c.name;
      if (!rest.bytes.empty()) {
        EXPECT_EQ(rest.firstLine, 5) << c.name;
      }
    } catch (const Failure& failure) {
      // A failure is right only for the cases without a pause answer.
      EXPECT_FALSE(c.pause) << c.name << ": " << failure.cause();
    }
  }
}

TEST(SettingsFile, MissingFails) {
  TempDir dir;
  InDirectory in(dir.path());
  EXPECT_THROW(openSettingsFile(), Failure);
}

}  // namespace
}  // namespace briskole
