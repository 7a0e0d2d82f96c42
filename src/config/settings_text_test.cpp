#include "config/settings_text.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/failure.h"
#include "config/settings.h"

namespace briskole {
namespace {

// A settings file as Notepad may save it, and as the program reads it.
TEST(SettingsText, NotepadsEncodingsTable) {
  struct Case {
    const char* name;
    std::string file;
    std::optional<std::string> bbsName;  // nullopt: the read fails
    std::string cause;                   // of the failure
  } cases[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x95\xAC\r\nL\r\nB\r\ny\r\n", "Caf\x82 \xCE", ""},
      {"UTF-8 without one", "Caf\xC3\xA9 \xE2\x95\xAC\r\nL\r\nB\r\ny\r\n", "Caf\x82 \xCE", ""},
      {"a byte-order mark before plain ASCII", "\xEF\xBB\xBFMy BBS\nL\nB\ny\n", "My BBS", ""},
      {"code page 437 that is no UTF-8", "Caf\x82 \xCE\r\nL\r\nB\r\ny\r\n", "Caf\x82 \xCE", ""},
      {"plain ASCII", "My BBS\r\nL\r\nB\r\ny\r\n", "My BBS", ""},
      {"UTF-8 in a later line decides for the whole file", "a\r\nC:\\BBS\\\xC3\xA9t\xC3\xA9\r\nB\r\ny\r\n", "a", ""},
      {"one byte that is no UTF-8 keeps the file code page 437", "\xC3\xA9\r\n\x82\r\nB\r\ny\r\n", "\xC3\xA9", ""},
      {"an overlong form is no UTF-8", "\xC0\xA9 x\r\nL\r\nB\r\ny\r\n", "\xC0\xA9 x", ""},
      {"a character code page 437 lacks", "My BBS\r\nL\r\n\xE2\x82\xAC\r\ny\r\n", std::nullopt,
       "line 3 holds U+20AC, which code page 437 does not have"},
      {"a character beyond the first plane", "\xF0\x9F\x98\x80\r\nL\r\nB\r\ny\r\n", std::nullopt,
       "line 1 holds U+1F600, which code page 437 does not have"},
      {"a byte-order mark before bytes that are no UTF-8", "\xEF\xBB\xBFMy BBS\r\nL\r\n\x82\r\ny\r\n", std::nullopt,
       "line 3 is not UTF-8, as the byte-order mark at the start of the file says"},
      // CONFIG keeps the lines after the four: only a save as UTF-8 mends it.
      {"UTF-16 little-endian", std::string("\xFF\xFEM\0y\0\r\0\n\0", 10), std::nullopt,
       "it is UTF-16 text (save it as UTF-8: in Notepad, File, Save as, with the encoding UTF-8)"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0M\0y\0\r\0\n", 10), std::nullopt,
       "it is UTF-16 text (save it as UTF-8: in Notepad, File, Save as, with the encoding UTF-8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ItemReader reader{std::string_view(c.file)};
      Settings settings = readSettingsFrom(reader);
      EXPECT_TRUE(c.bbsName) << "read " << settings.bbsName;
      if (c.bbsName) {
        EXPECT_EQ(settings.bbsName, *c.bbsName);
      }
    } catch (const Failure& failure) {
      EXPECT_FALSE(c.bbsName) << failure.cause();
      EXPECT_EQ(failure.cause(), c.cause);
    }
  }
}

// Only the start of a long file is read: a sequence cut off at its end is
// no reason to take the file for code page 437.
TEST(SettingsText, ASequenceCutOffByTheReadLimit) {
  std::string start = "Caf\xC3\xA9\r\nL\r\nB\r\ny\r\n\xE2\x95";
  EXPECT_EQ(settingsEncoding(start, true), SettingsEncoding::utf8);
  EXPECT_EQ(settingsInCp437(start, true), "Caf\x82\r\nL\r\nB\r\ny\r\n");
  EXPECT_EQ(settingsEncoding(start, false), SettingsEncoding::cp437);
}

// A settings file is written as ASCII while it is ASCII, and as UTF-8 with
// a byte-order mark once any byte is not: Notepad reads that as it is
// meant, where it would take code page 437 for its ANSI code page.
TEST(SettingsText, WrittenAsUtf8WithAMarkOnceNotAscii) {
  struct Case {
    const char* name;
    Settings settings;
    std::string ownLines;
    std::string file;
  } cases[] = {
      {"ASCII stays as it is", {"My BBS", "L", "B", "y"}, "list=x\r\n\x01\r\n",
       "My BBS\r\nL\r\nB\r\ny\r\nlist=x\r\n\x01\r\n"},
      {"a board name beyond ASCII", {"Caf\x82 \xCE", "L", "B", "y"}, "",
       "\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x95\xAC\r\nL\r\nB\r\ny\r\n"},
      {"code page 437 that spells UTF-8", {"\xC3\xA9", "L", "B", "y"}, "",
       "\xEF\xBB\xBF\xE2\x94\x9C\xE2\x8C\x90\r\nL\r\nB\r\ny\r\n"},
      {"a name that starts as a byte-order mark", {"\xEF\xBB\xBF BBS", "L", "B", "y"}, "",
       "\xEF\xBB\xBF\xE2\x88\xA9\xE2\x95\x97\xE2\x94\x90 BBS\r\nL\r\nB\r\ny\r\n"},
      {"a name that starts as a UTF-16 mark", {"\xFF\xFE BBS", "L", "B", "y"}, "",
       "\xEF\xBB\xBF\xC2\xA0\xE2\x96\xA0 BBS\r\nL\r\nB\r\ny\r\n"},
      {"a later line beyond ASCII, control bytes kept", {"My BBS", "L", "B", "y"}, "hide=Jos\x82\x01\r\n",
       "\xEF\xBB\xBFMy BBS\r\nL\r\nB\r\ny\r\nhide=Jos\xC3\xA9\x01\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = settingsFileBytes(c.settings, c.ownLines);
    EXPECT_EQ(file, c.file);
    ItemReader reader{std::string_view(file)};
    EXPECT_EQ(readSettingsFrom(reader), c.settings);
    EXPECT_EQ(reader.restOfFile().bytes, c.ownLines);
  }
}

// Every byte comes back as itself.
TEST(SettingsText, EveryByteReadsBackAsWritten) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(settingsInCp437(settingsFileText(all)), all);
}

}  // namespace
}  // namespace briskole
