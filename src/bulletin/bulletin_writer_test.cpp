/*
 * Pins down the bytes that numbers, blank counts and speeds become in a bulletin. The mask tables
 * run each value through the static maskedText and compare the whole field, padding and "%"
 * included; the tests of a writer compare all that bytes() has gathered since it was made. Counts
 * that come from reals are held to a stricter path: the type system bars them from spaces(), and
 * roundCount throws Failure outside 16 bits.
 */
#include "bulletin/bulletin_writer.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace briskole {
namespace {

// The minus sign and the comma take places too: -99,999 fills "###,###" but overflows "##,###". In
// these cases the exponent form starts one digit later for the wider mask and shows one decimal
// more: 100000000 is "%1.0000E+08" through six places and still "%100,000,000" through seven.
TEST(Masked, ValuesOfBothMasks) {
  struct Case {
    std::int32_t value;
    const char* six;
    const char* seven;
  } cases[] = {
      {0, "     0", "      0"},          {300, "   300", "    300"},
      {2400, " 2,400", "  2,400"},        {9600, " 9,600", "  9,600"},
      {14400, "14,400", " 14,400"},       {28800, "28,800", " 28,800"},
      {115200, "%115,200", "115,200"},    {1234567, "%1,234,567", "%1,234,567"},
      {-5, "    -5", "     -5"},          {-99999, "%-99,999", "-99,999"},
      {99999999, "%99,999,999", "%99,999,999"},
      {100000000, "%1.0000E+08", "%100,000,000"},
      {-99999999, "%-1.0000E+08", "%-99,999,999"},
      {1000000000, "%1.0000E+09", "%1.00000E+09"},
      {2147483647, "%2.1475E+09", "%2.14748E+09"},
      {-2147483647 - 1, "%-2.1475E+09", "%-2.14748E+09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BulletinWriter::maskedText(c.value, "##,###"), c.six) << c.value;
    EXPECT_EQ(BulletinWriter::maskedText(c.value, "###,###"), c.seven) << c.value;
    // A float holds every integer below 2^24 in magnitude exactly, so there both overloads must
    // agree. Beyond it the cast may round first: 99999999 becomes 100000000.
    if (c.value > -(1 << 24) && c.value < (1 << 24)) {
      EXPECT_EQ(BulletinWriter::maskedText(static_cast<float>(c.value), "##,###"), c.six) << c.value;
    }
  }
}

// A speed the sysop names is text in the number's field: padded or cut
// to the mask's width and made harmless.
TEST(BulletinWriter, TheSpeedsLabelInTheNumbersField) {
  struct Case {
    const char* label;
    const char* mask;
    const char* text;
  } cases[] = {
      {"", "##,###", "14,400"},
      {"SSH", "##,###", "SSH   "},
      {"Telnet", "###,###", "Telnet "},
      {"Secure Shell", "##,###", "Secure"},
      {"%PA|!x", "##,###", "?PA?!x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CallerFields f;
    f.bpsRate = 14400;
    f.speedLabel = c.label;
    BulletinWriter text;
    text.speed(f, c.mask);
    EXPECT_EQ(text.bytes(), c.text);
  }
}

TEST(Masked, RoundingOfReals) {
  struct Case {
    float value;
    const char* six;
  } cases[] = {
      {2400.5f, " 2,401"}, {2400.4f, " 2,400"}, {9600.5f, " 9,601"}, {-0.4f, "    -0"},
      {28.8f, "    29"},   {0.5f, "     1"},   {0.49f, "     0"},   {-2.5f, "    -3"},
      {99999.5f, "%100,000"}, {1e9f, "%1.0000E+09"}, {3.4e38f, "%3.4000E+38"},
  };
  for (const auto& c : cases) EXPECT_EQ(BulletinWriter::maskedText(c.value, "##,###"), c.six) << c.value;
}

TEST(BulletinWriter, NumberTextAndSpaces) {
  BulletinWriter w;
  w.numberText(1234);
  w.numberText(0);
  w.numberText(-5);
  w.numberText(-2147483647 - 1);
  // Two blanks stand between 1234 and 0: the one that ends the first number and the empty sign
  // position of the second.
  EXPECT_EQ(w.bytes(), " 1234  0 -5 -2147483648 ");

  // From 255 on the count is taken modulo 255: 300 leaves 45, 600 leaves 600 - 510 = 90.
  struct Case {
    long n;
    std::size_t blanks;
  } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {254, 254}, {255, 0}, {300, 45}, {600, 90}};
  for (const auto& c : cases) {
    BulletinWriter s;
    s.spaces(c.n);
    EXPECT_EQ(s.bytes(), std::string(c.blanks, ' ')) << c.n;
  }
}

// An integer count takes spaces(); a real one must ask for rounding.
template <typename Count>
concept SpacesTakes = requires(BulletinWriter w, Count n) { w.spaces(n); };
static_assert(SpacesTakes<int> && SpacesTakes<long> && SpacesTakes<std::ptrdiff_t>);
// A call that picks the deleted overload makes the concept false instead of stopping the build.
// Without that overload a float would convert to long unnoticed and this line would fail.
static_assert(!SpacesTakes<float> && !SpacesTakes<double>);

TEST(BulletinWriter, CountsFromRealsRoundTiesToEvenAndFailOutside16Bits) {
  EXPECT_EQ(BulletinWriter::roundCount(12.0f), 12);
  EXPECT_EQ(BulletinWriter::roundCount(2.5f), 2);
  EXPECT_EQ(BulletinWriter::roundCount(3.5f), 4);
  EXPECT_EQ(BulletinWriter::roundCount(-32768.0f), -32768);
  EXPECT_EQ(BulletinWriter::roundCount(32767.0f), 32767);
  EXPECT_THROW(BulletinWriter::roundCount(32768.0f), Failure);
  EXPECT_THROW(BulletinWriter::roundCount(-32769.0f), Failure);
}

TEST(BulletinWriter, LinesAreNeverBroken) {
  BulletinWriter w;
  // Far longer than an 80-column row, so a writer that wrapped would show it.
  w.writeText(std::string(200, 'x'));
  w.endLine();
  EXPECT_EQ(w.bytes(), std::string(200, 'x') + "\r\n");
}

}  // namespace
}  // namespace briskole
