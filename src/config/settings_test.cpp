#include "config/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/failure.h"
#include "support/temp_dir.h"

namespace briskole {
namespace {

using testing::InDirectory;
using testing::TempDir;

std::optional<Settings> parse(const std::string& bytes) {
  ItemReader reader{std::string_view(bytes)};
  try {
    return readSettingsFrom(reader);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

struct SettingsCase {
  const char* name;
  std::string file;
  std::optional<std::vector<std::string>> items;
};

TEST(ReadSettings, Table) {
  using Items = std::vector<std::string>;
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
      {"LF-only lines read as one item", "a\nb\nc\nd\n", std::nullopt},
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
      {"trailing tab kept", "My BBS\t\r\nb\r\nc\r\nd\r\n", Items{"My BBS\t", "b", "c", "d"}},
      {"blanks only before the end fail", "a\r\nb\r\nc\r\n   ", std::nullopt},
      {"fifth line ignored", "a\r\nb\r\nc\r\nd\r\ne\r\n", Items{"a", "b", "c", "d"}},
      {"long board name kept", std::string(40, 'N') + "\r\nb\r\nc\r\nd\r\n",
       Items{std::string(40, 'N'), "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    auto settings = parse(c.file);
    ASSERT_EQ(settings.has_value(), c.items.has_value()) << c.name;
    if (!settings) continue;
    Items got{settings->bbsName, settings->lastonPath, settings->bulletinBase, settings->pauseAnswer};
    EXPECT_EQ(got, *c.items) << c.name;
  }
}

TEST(WriteSettings, FourLinesWithCrLf) {
  Settings s{"My BBS", "/bbs/LASTON.DAT", "/bbs/text/last", "y"};
  EXPECT_EQ(settingsFileBytes(s), "My BBS\r\n/bbs/LASTON.DAT\r\n/bbs/text/last\r\ny\r\n");
}

TEST(WriteSettings, ValuesThatWouldNotReadBackAreQuoted) {
  struct Case {
    std::string value;
    std::string written;
  } cases[] = {
      {"Bob's Board, Inc.", "\"Bob's Board, Inc.\""},
      {"trailing ", "\"trailing \""},
      {"say \"hi\", all", "say \"hi\", all"},  // a quote inside: as before
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) {
    Settings s{c.value, "l", "b", "p"};
    EXPECT_EQ(settingsFileBytes(s), c.written + "\r\nl\r\nb\r\np\r\n");
    if (c.value.find('"') != std::string::npos) continue;
    auto back = parse(settingsFileBytes(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bbsName, c.value);
  }
}

TEST(SettingsFile, WrittenAndReadInTheCurrentDirectory) {
  TempDir dir;
  InDirectory in(dir.path());
  Settings s{"My BBS, Inc", "/x/LASTON.DAT", "/x/last", "Y"};
  writeSettings(s);
  EXPECT_EQ(dir.listing(), "briskole.cfg");
  FileHandle file = openSettingsFile();
  Settings back = readSettings(file);
  EXPECT_EQ(back.bbsName, s.bbsName);
  EXPECT_EQ(back.pauseAnswer, "Y");
  EXPECT_TRUE(file.isOpen());  // it holds the lock until the run is done
}

TEST(SettingsFile, FoundAndReplacedUnderAnotherCase) {
  TempDir dir;
  InDirectory in(dir.path());
  dir.write("BRISKOLE.CFG", "a\r\nb\r\nc\r\nd\r\n");
  FileHandle file = openSettingsFile();
  EXPECT_EQ(readSettings(file).bbsName, "a");
  writeSettings(Settings{"new", "b", "c", "d"});
  EXPECT_EQ(dir.listing(), "BRISKOLE.CFG");
  EXPECT_EQ(dir.read("BRISKOLE.CFG"), "new\r\nb\r\nc\r\nd\r\n");
}

TEST(SettingsFile, OnlyTheFirst64KiBAreRead) {
  TempDir dir;
  InDirectory in(dir.path());
  const std::string three = "My BBS\r\nLASTON.DAT\r\nout\r\n";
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
    std::string rest;
    try {
      Settings settings = readSettings(file, &rest);
      ASSERT_TRUE(c.pause) << c.name;
      EXPECT_EQ(settings.pauseAnswer, *c.pause) << c.name;
      std::size_t used = three.size() + (*c.pause == "y" ? 3 : c.pause->size());
      EXPECT_EQ(rest, c.file.substr(used, limit - used)) << c.name;
    } catch (const Failure& failure) {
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
