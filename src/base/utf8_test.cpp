/*
 * Checks the UTF-8 encoder and decoder against each other and against fixed bytes. The first test
 * takes code points at the limits of each sequence length, encodes them and decodes the result;
 * the second gives isValidUtf8() sound and broken texts, then tells the decoder's two error values
 * apart.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(Utf8, EachLengthAndItsEdges) {
  struct Case {
    char32_t cp;
    // A std::string rather than a C string, so that the 00h case can hold its one NUL byte.
    std::string bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x2591, "\xE2\x96\x91"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // The "x" shows that the encoder appends, and puts the sequence at offset 1 for the decoder.
    std::string out = "x";
    appendUtf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned long>(c.cp);
    // And read back, from where it stands in the text.
    std::size_t length = 0;
    EXPECT_EQ(decodeUtf8(out, 1, length), static_cast<long>(c.cp)) << std::hex << static_cast<unsigned long>(c.cp);
    EXPECT_EQ(length, c.bytes.size());
  }
}

TEST(Utf8, WellFormedTextIsToldFromBytesThatAreNone) {
  const struct {
    const char* name;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"ASCII", "Cafe", true},
      {"two, three and four bytes", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"a Latin-1 byte", "Caf\xE9", false},
      {"a stray continuation byte", "\x80", false},
      {"cut at the end", "\xE2\x82", false},
      {"an overlong form", "\xC0\xAF", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"beyond 10FFFFh", "\xF4\x90\x80\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
  }
  // A sequence the end cuts off is told from one that is broken.
  std::size_t length = 0;
  EXPECT_EQ(decodeUtf8("\xE2\x82", 0, length), kCutUtf8);
  // All three bytes are there, but 28h is no continuation byte.
  EXPECT_EQ(decodeUtf8("\xE2\x28\xA1", 0, length), kNotUtf8);
}

}  // namespace
}  // namespace briskole
