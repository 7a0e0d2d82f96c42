#include "bulletin/bulletin_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/failure.h"
#include "bulletin/caller_text.h"

namespace briskole {
namespace {

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

using MaskedNumber = BulletinWriter::MaskedNumber;

// A number's text as a mask shows it: the sign, then the digits with a
// comma before each group of three from the right. Written backwards, to
// end at `end`; returns its first byte.
char* groupedDigits(std::uint32_t value, bool negative, char* end) {
  char* at = end;
  for (int digits = 0;; ++digits) {
    if (digits > 0 && digits % 3 == 0) *--at = ',';
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
    if (value == 0) break;
  }
  if (negative) *--at = '-';
  return at;
}

// The same from the digits as text, of at most 39 digits (a float's
// largest value has 39).
char* groupedDigits(std::string_view magnitude, bool negative, char* end) {
  char* at = end;
  for (std::size_t i = magnitude.size(), digits = 0; i-- > 0; ++digits) {
    if (digits > 0 && digits % 3 == 0) *--at = ',';
    *--at = magnitude[i];
  }
  if (negative) *--at = '-';
  return at;
}

// `text` (sign, digits, commas) in `mask`: right-aligned when it fits, "%"
// in front when it is up to four bytes too long, else "%" and the exponent
// form of `exact`, which fills the mask's width.
MaskedNumber fitMask(std::string_view text, double exact, std::string_view mask) {
  MaskedNumber out;
  std::size_t size = text.size();
  std::size_t width = std::min(mask.size(), BulletinWriter::kMostMaskWidth);
  if (size <= width) {
    std::memset(out.bytes, ' ', width - size);
    std::memcpy(out.bytes + (width - size), text.data(), size);
    out.size = width;
    return out;
  }
  out.bytes[0] = '%';
  if (size <= width + 4) {
    std::memcpy(out.bytes + 1, text.data(), size);
    out.size = size + 1;
    return out;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", static_cast<int>(width) - 2, exact);
  std::size_t length = std::strlen(buffer);
  std::size_t pad = length < width ? width - length : 0;
  std::memset(out.bytes + 1, ' ', pad);
  std::memcpy(out.bytes + 1 + pad, buffer, length);
  out.size = 1 + pad + length;
  return out;
}

// Sign, 39 digits and 12 commas at most.
constexpr std::size_t kMostGrouped = 56;

MaskedNumber fitMask(std::uint32_t magnitude, bool negative, double exact, std::string_view mask) {
  char text[kMostGrouped];
  char* start = groupedDigits(magnitude, negative, text + sizeof text);
  return fitMask(std::string_view(start, static_cast<std::size_t>(text + sizeof text - start)), exact, mask);
}

}  // namespace

void BulletinWriter::writeHarmless(std::string_view bytes) { appendHarmless(bytes_, bytes); }

void BulletinWriter::writeRipEscaped(std::string_view bytes) { appendRipEscaped(bytes_, bytes); }

void BulletinWriter::speed(const CallerFields& f, std::string_view mask) {
  if (f.speedLabel.empty()) return masked(f.bpsRate, mask);
  std::string_view label = std::string_view(f.speedLabel).substr(0, mask.size());
  writeHarmless(label);
  repeat(mask.size() - label.size(), ' ');
}

void BulletinWriter::spaces(long n) {
  if (n <= 0) return;
  if (n >= 255) n %= 255;
  bytes_.append(static_cast<std::size_t>(n), ' ');
}

void BulletinWriter::numberText(std::int32_t v) {
  std::int64_t wide = v;
  bytes_ += wide < 0 ? '-' : ' ';
  bytes_ += std::to_string(wide < 0 ? -wide : wide);
  bytes_ += ' ';
}

int BulletinWriter::roundCount(float count) {
  double rounded = std::nearbyint(static_cast<double>(count));
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) fail("", "count blanks", "the board name is too long for the bulletins (a blank count beyond -32768..32767)");
  return static_cast<int>(rounded);
}

// Rounds the 16-significant-digit decimal form of the value half away from
// zero, looking only at the first dropped digit.
BulletinWriter::MaskedNumber BulletinWriter::maskedNumber(float v, std::string_view mask) {
  double magnitude = std::fabs(static_cast<double>(v));
  // Below 2^23 a float's 16-digit form is exact to well past its point, and
  // no value is within a step of .5 but .5 itself: the rule below then
  // comes to rounding half away from zero, done without text (speeds are
  // such values, and every list formats fifteen of them).
  if (magnitude < 8388608.0) {
    auto whole = static_cast<std::uint32_t>(magnitude);  // not negative: cut is floor
    if (magnitude - whole >= 0.5) ++whole;
    return fitMask(whole, v < 0, static_cast<double>(v), mask);
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  std::string form = buffer;  // d.ddddddddddddddde+XX
  std::string digits = form.substr(0, 1) + form.substr(2, 15);
  int exponent = std::atoi(form.c_str() + form.find('e') + 1);
  std::string integer;
  char firstDropped = '0';
  if (exponent < 0) {
    integer = "0";
    if (exponent == -1) firstDropped = digits[0];
  } else if (exponent >= 15) {
    integer = digits + std::string(static_cast<std::size_t>(exponent - 15), '0');
  } else {
    integer = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
    firstDropped = digits[static_cast<std::size_t>(exponent) + 1];
  }
  if (firstDropped >= '5') increment(integer);
  std::size_t lead = integer.find_first_not_of('0');
  integer = lead == std::string::npos ? "0" : integer.substr(lead);
  // At most 39 digits: the largest float has 39.
  char text[kMostGrouped];
  char* start = groupedDigits(integer, v < 0, text + sizeof text);
  return fitMask(std::string_view(start, static_cast<std::size_t>(text + sizeof text - start)), static_cast<double>(v),
                 mask);
}

BulletinWriter::MaskedNumber BulletinWriter::maskedNumber(std::int32_t v, std::string_view mask) {
  std::uint32_t magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  return fitMask(magnitude, v < 0, static_cast<double>(v), mask);
}

}  // namespace briskole
