/*
 * Checks the number reader against a table of texts and both conversions at the edges of their
 * ranges.
 */
#include "caller/numeric_value.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/failure.h"

namespace briskole {
namespace {

TEST(NumericValue, Table) {
  // The rows cover each way through the reader: radix, plain digits and the scan with gaps, signs,
  // a second point and exponents without digits, as in "2E".
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"14400", 14400},     {"2400 BPS", 2400},    {"Local", 0},        {"", 0},
      {"28.8", 28.8},       {" 9600", 9600},       {"\t\n9600", 9600},  {"&HFF", 255},
      {"&hff", 255},        {"&HFFFF", -1},        {"&H8000", -32768},  {"&7", 7},
      {"&O17", 15},         {"&o17", 15},          {"&", 0},            {"&8", 0},
      {"&H", 0},            {"&HFFFFF", 1048575},  {"1E3", 1000},       {"1D2", 100},
      {"1e-2", 0.01},       {"2E", 2},             {"2E+", 2},          {"-5", -5},
      {"+5", 5},            {"- 5", -5},           {"1 2 3", 123},      {"1.2.3", 1.2},
      {".5", 0.5},          {".", 0},              {"-", 0},            {"E5", 0},
      {"12\r3", 123},       {"0.05", 0.05},        {"007", 7},          {"2400D", 2400},
      {"1 E 2", 100},       {"1e-400", 0},
      {"1234567890123456789", 1234567890123456780.0},  // digits after 18 only scale
      {"0.1234567890123456789", 0.123456789012345678},
  };
  // The text is added to the message because all rows share this line.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << c.text;
}

TEST(NumericValue, OverflowFails) {
  EXPECT_THROW(numericValue("1E999"), Failure);
  // The largest double is about 1.8E308, so 9D309 is over it and the 1D308 below is not.
  EXPECT_THROW(numericValue("9D309"), Failure);
  // Nine hexadecimal digits need 36 bits, more than the 32 allowed.
  EXPECT_THROW(numericValue("&HFFFFFFFFF"), Failure);
  EXPECT_NO_THROW(numericValue("1D308"));
}

TEST(ToSingle, RoundsAndFailsBeyondTheRange) {
  // 28.8 is exact in neither type, so equality holds only if the result is rounded as the float
  // literal is.
  EXPECT_EQ(toSingle(28.8), 28.8f);
  EXPECT_EQ(toSingle(14400), 14400.0f);
  EXPECT_EQ(toSingle(1e38), 1e38f);
  EXPECT_THROW(toSingle(1e39), Failure);
  EXPECT_THROW(toSingle(-1e39), Failure);
}

}  // namespace
}  // namespace briskole
