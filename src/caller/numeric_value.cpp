/*
 * Turns the leading number of a text into a double and stops quietly at the first character that
 * does not belong to it. A "&" sends the text to the radix reader, a short run of plain digits is
 * summed directly, and the rest goes through a scan that gathers significant digits and a power of
 * ten for strtod. Values out of range end in a failure, not in infinity.
 */
#include "caller/numeric_value.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/failure.h"

namespace briskole {
namespace {

constexpr int kSignificantDigits = 18;

bool isGap(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A digit outside the base gives -1 as a letter would, so "&8" stops at once and is 0.
int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v >= 0 && v < base ? v : -1;
}

double radixValue(std::string_view digits, int base) {
  std::uint64_t value = 0;
  for (char c : digits) {
    int d = digitValue(c, base);
    if (d < 0) break;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // Checked at each digit, so the 64-bit value can not wrap: it is at most FFFFFFFFh before it
    // is multiplied by 16.
    if (value > 0xFFFFFFFFu) fail("", "read a number", "the number is too large");
  }
  // The size of the value, not the count of digits, picks the width: FFFFh is -1 and 8000h is
  // -32768, but FFFFFh is read as 32 bits and stays 1048575.
  if (value <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

double numericValue(std::string_view text) {
  std::size_t i = 0;
  // Not isGap: a CR before "&H" or "&O" makes the text no radix number (the
  // decimal scan below skips the CR and stops at the "&", giving 0).
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  text.remove_prefix(i);
  if (!text.empty() && text[0] == '&') {
    if (text.size() > 1 && (text[1] == 'H' || text[1] == 'h')) return radixValue(text.substr(2), 16);
    if (text.size() > 1 && (text[1] == 'O' || text[1] == 'o')) return radixValue(text.substr(2), 8);
    return radixValue(text.substr(1), 8);
  }

  // Digits alone, as a speed is written, need no scan: fifteen digits are
  // exact in a double.
  if (!text.empty() && text.size() <= 15 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    std::uint64_t whole = 0;
    for (char c : text) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    return static_cast<double>(whole);
  }

  std::size_t p = 0;
  auto skipGaps = [&] { while (p < text.size() && isGap(text[p])) ++p; };
  bool negative = false;
  skipGaps();
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  std::string digits;  // significant digits only
  long long scale = 0;   // power of ten applied to `digits`
  bool anyDigit = false;
  bool point = false;
  for (;; ++p) {
    skipGaps();
    if (p >= text.size()) break;
    char c = text[p];
    if (c == '.') {
      if (point) break;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    anyDigit = true;
    // Leading zeros take no place among the 18 digits, but behind the point they still move the
    // scale: "0.05" becomes "5" with scale -2.
    if (digits.empty() && c == '0') {
      if (point) --scale;
      continue;
    }
    // Beyond 18 digits, one before the point only raises the scale and one after it is dropped, so
    // a 19-digit whole number keeps its size and loses its last digit.
    if (static_cast<int>(digits.size()) < kSignificantDigits) {
      digits += c;
      if (point) --scale;
    } else if (!point) {
      ++scale;
    }
  }
  long long exponent = 0;
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e' || text[p] == 'D' || text[p] == 'd')) {
    ++p;
    skipGaps();
    bool negativeExponent = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      negativeExponent = text[p] == '-';
      ++p;
    }
    for (;; ++p) {
      skipGaps();
      if (p >= text.size() || text[p] < '0' || text[p] > '9') break;
      // Stops growing once it has six digits, so a long exponent can not overflow and is still far
      // outside a double's range.
      if (exponent < 100000) exponent = exponent * 10 + (text[p] - '0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  // Zero is settled here, as strtod needs at least one digit; "0E999" is therefore 0 and no
  // overflow.
  if (!anyDigit || digits.empty()) return 0.0;

  // Written without a decimal point, so the locale's choice of point has no effect on strtod.
  std::string literal = digits + "e" + std::to_string(scale + exponent);
  double value = std::strtod(literal.c_str(), nullptr);
  if (std::isinf(value)) fail("", "read a number", "the number is too large");
  if (value < DBL_MIN) value = 0.0;  // too small for a double: zero
  return negative ? -value : value;
}

float toSingle(double value) {
  float single = static_cast<float>(value);
  // A double beyond the range of float turns into infinity when narrowed, which is how 1e39 is
  // caught.
  if (std::isinf(single)) fail("", "read a number", "the number is too large for single precision");
  return single;
}

}  // namespace briskole
