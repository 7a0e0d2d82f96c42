/*
 * Checks the choice of character set, first on plain values and then through a replaced process
 * environment, and after that the bytes each set sends. The tables give the expected set, or
 * nullopt where the choice must throw Failure. The encoding tests compare fixed samples and then
 * all 256 byte values, taking appendGlyph() as the measure for the functions that handle whole
 * texts.
 */
#include "base/text_charset.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>
#ifndef _WIN32
#include <unistd.h>  // environ
#endif

#include "base/cp437.h"
#include "base/failure.h"

namespace briskole {
namespace {

TEST(TextCharset, ChosenFromTheEnvironment) {
  struct Case {
    const char* name;
    const char* chosen;
    const char* term;
    std::optional<Charset> want;
  } cases[] = {
      {"nothing set", nullptr, nullptr, Charset::utf8},
      {"an xterm", nullptr, "xterm", Charset::utf8},
      {"syncterm", nullptr, "syncterm", Charset::cp437},
      {"ansi-bbs", nullptr, "ansi-bbs", Charset::cp437},
      {"pcansi", nullptr, "pcansi", Charset::cp437},
      {"ansi", nullptr, "ansi", Charset::cp437},
      {"scoansi", nullptr, "scoansi", Charset::cp437},
      {"a name only like one", nullptr, "ansi-256color", Charset::utf8},
      {"TERM in another case", nullptr, "SyncTERM", Charset::utf8},
      {"an empty TERM", nullptr, "", Charset::utf8},
      {"cp437 forced", "cp437", "xterm-256color", Charset::cp437},
      {"CP437 in capitals", "CP437", nullptr, Charset::cp437},
      {"utf-8 forced on a BBS terminal", "utf-8", "syncterm", Charset::utf8},
      {"UTF-8 in capitals", "UTF-8", "syncterm", Charset::utf8},
      {"empty: as unset", "", "syncterm", Charset::cp437},
      {"utf8 without the dash", "utf8", nullptr, std::nullopt},
      {"another set", "latin1", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Charset got = chooseCharset(c.chosen, c.term);
      // Reached only when nothing was thrown. A case that expected a failure ends the test here,
      // before the empty `want` would be dereferenced.
      ASSERT_TRUE(c.want.has_value());
      EXPECT_EQ(got, *c.want);
    } catch (const Failure& failure) {
      EXPECT_FALSE(c.want.has_value());
      // The message quotes the value as it was given, not its lower-case form.
      EXPECT_EQ(failure.cause(),
                "BRISKOLE_CHARSET is \"" + std::string(c.chosen) + "\"; it may be cp437 or utf-8");
    }
  }
}

#ifndef _WIN32
// The two names are looked up in one walk of the process's environment:
// whole names only, and the first entry of a name, as getenv finds them.
TEST(TextCharset, LookedUpInTheProcessEnvironment) {
  struct Case {
    const char* name;
    // Without the closing null pointer, which the loop below adds.
    std::vector<const char*> entries;
    std::optional<Charset> want;
  } cases[] = {
      {"empty", {}, Charset::utf8},
      {"a BBS terminal in a UTF-8 login", {"HOME=/bbs", "TERM=syncterm", "LANG=C.UTF-8"}, Charset::cp437},
      {"a longer name is another one", {"TERMINAL=xterm", "TERM=syncterm"}, Charset::cp437},
      {"the first of two", {"TERM=syncterm", "TERM=xterm"}, Charset::cp437},
      {"a shorter name is another one", {"TER=syncterm", "TERM=xterm"}, Charset::utf8},
      {"forced", {"TERM=syncterm", "LANG=C", "BRISKOLE_CHARSET=utf-8"}, Charset::utf8},
      {"a bad choice", {"BRISKOLE_CHARSET=latin1"}, std::nullopt},
  };
  char** saved = environ;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char*> entries;
    // `environ` holds pointers to non-const char; the lookup only reads through them, so the
    // literals stay untouched.
    for (const char* entry : c.entries) entries.push_back(const_cast<char*>(entry));
    // The walk ends at this null pointer; for the "empty" case it is the only entry.
    entries.push_back(nullptr);
    environ = entries.data();
    // Stays empty when the call throws Failure, which is what a `want` of nullopt compares equal
    // to.
    std::optional<Charset> got;
    try {
      got = charsetFromEnvironment();
    } catch (const Failure&) {
    }
    // Put back before the check and before `entries` goes out of scope, or `environ` would be left
    // pointing into a freed vector. A Failure gets here too, since the catch swallows it.
    environ = saved;
    EXPECT_EQ(got, c.want);
  }
}
#endif

TEST(TextCharset, Cp437SendsTheBytesButNoControls) {
  std::string text("A\xB0\xDB\xFF\x01\x1b\x7f", 7);
  text += '\0';
  // 01h, 1Bh and 7Fh give the three question marks and the 00h added last gives the blank, while
  // B0h, DBh and FFh pass unchanged.
  EXPECT_EQ(encodeText(text, Charset::cp437), "A\xB0\xDB\xFF???" " ");
  EXPECT_EQ(encodeText("A\xB0", Charset::utf8), "A\u2591");
}

// Runs of plain ASCII are copied whole: every byte, among its neighbours
// 00h-FFh, comes out as its own glyph would.
TEST(TextCharset, EveryByteInARowIsSentAsItsGlyph) {
  std::string text;
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  for (Charset charset : {Charset::utf8, Charset::cp437}) {
    SCOPED_TRACE(charset == Charset::utf8 ? "utf-8" : "cp437");
    std::string oneByOne;
    // Read as unsigned char, so that bytes from 80h up keep their values where plain char is
    // signed.
    for (unsigned char b : text) appendGlyph(oneByOne, b, charset);
    EXPECT_EQ(encodeText(text, charset), oneByOne);
    // Starts with a letter to show that appendText() adds to the string and does not replace it.
    std::string appended = "x";
    appendText(appended, text, charset);
    EXPECT_EQ(appended, "x" + oneByOne);
  }
  EXPECT_EQ(toUtf8(text), encodeText(text, Charset::utf8));
}

}  // namespace
}  // namespace briskole
