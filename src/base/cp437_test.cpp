#include "base/cp437.h"

#include <gtest/gtest.h>

namespace briskole {
namespace {

TEST(Cp437, GlyphsInUtf8) {
  EXPECT_EQ(toUtf8("\xB0"), "\u2591");
  EXPECT_EQ(toUtf8("\xFF"), "\u00A0");
  EXPECT_EQ(toUtf8("\x01"), "\u263A");
  EXPECT_EQ(toUtf8(std::string("\x1B\x00\x0D", 3)), "\u2190 \u266A");
  EXPECT_EQ(toUtf8("A\xDB\x7F"), "A\u2588\u2302");
}

TEST(Cp437, EveryPrintableGlyphMapsBack) {
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(cp437FromUnicode(cp437Glyph(static_cast<unsigned char>(b))), b) << b;
  }
  EXPECT_EQ(cp437FromUnicode(U'\u263A'), -1);  // control glyphs are not typed
  EXPECT_EQ(cp437FromUnicode(U'\u20AC'), -1);  // the euro sign is not in the code page
  EXPECT_EQ(cp437FromUnicode(0x7F), -1);
}

}  // namespace
}  // namespace briskole
