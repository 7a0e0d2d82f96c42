#include "base/utf8.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(Utf8, EachLengthAndItsEdges) {
  struct Case {
    char32_t cp;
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
    std::string out = "x";
    appendUtf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned long>(c.cp);
  }
}

}  // namespace
}  // namespace briskole
